/* Sections of the architecture program, shared by both memory maps. The
   stack ends at the top of RAM. */
ENTRY(arq_reset)
SECTIONS
{
  .text : {
    KEEP(*(.vectores))
    *(.text*)
    *(.rodata*)
    . = ALIGN(4);
  } > CODIGO
  .ARM.exidx : { *(.ARM.exidx*) } > CODIGO
  .data : ALIGN(8) {
    __datos_inicio = .;
    *(.data*)
    *(.ramfunc*)
    . = ALIGN(4);
    __datos_fin = .;
  } > RAM AT > CODIGO
  __datos_carga = LOADADDR(.data);
  .bss (NOLOAD) : ALIGN(8) {
    __bss_inicio = .;
    *(.bss*)
    *(COMMON)
    . = ALIGN(4);
    __bss_fin = .;
  } > RAM
  __pila_fin = ORIGIN(RAM) + LENGTH(RAM);
}
