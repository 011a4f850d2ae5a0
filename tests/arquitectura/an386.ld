/* The architecture program on the reference machine: code in the SSRAM at 0,
   data in the SSRAM at 0x20000000. */
MEMORY
{
  CODIGO (rx) : ORIGIN = 0x00000000, LENGTH = 512K
  RAM (rwx)   : ORIGIN = 0x20000000, LENGTH = 64K
}
INCLUDE secciones.ld
