/* The architecture program on our board: flash at 0, SRAM at 0x10000000. */
MEMORY
{
  CODIGO (rx) : ORIGIN = 0x00000000, LENGTH = 512K
  RAM (rwx)   : ORIGIN = 0x10000000, LENGTH = 64K
}
INCLUDE secciones.ld
