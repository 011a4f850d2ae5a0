/* Memory layout of the simulator's test images. */
MEMORY
{
  FLASH (rx) : ORIGIN = 0x00000000, LENGTH = 512K
  RAM (rwx)  : ORIGIN = 0x10000000, LENGTH = 64K
}
ENTRY(Reset_Handler)
SECTIONS
{
  .text : {
    KEEP(*(.vectores))
    *(.text*)
    *(.rodata*)
    . = ALIGN(4);
  } > FLASH
  .ARM.exidx : { *(.ARM.exidx*) } > FLASH
  .data : {
    __datos_inicio = .;
    *(.data*)
    . = ALIGN(4);
    __datos_fin = .;
  } > RAM AT > FLASH
  __datos_carga = LOADADDR(.data);
  .bss (NOLOAD) : {
    __bss_inicio = .;
    *(.bss*)
    *(COMMON)
    . = ALIGN(4);
    __bss_fin = .;
  } > RAM
  __pila_fin = ORIGIN(RAM) + LENGTH(RAM);
}
