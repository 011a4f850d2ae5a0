/* Memory layout of the LPC4088 images: code, constants and the initial
   values of data in flash (the vector table first, at address 0, where the
   processor and the boot ROM read it); data, zero-initialised data, the
   start-up module's stack and heap in the 64 KiB SRAM; the LCD frame buffer
   at the start of the external SDRAM. */

MEMORY
{
  FLASH      (rx)  : ORIGIN = 0x00000000, LENGTH = 512K
  RAM        (rwx) : ORIGIN = 0x10000000, LENGTH = 64K
  PERIPH_RAM (rwx) : ORIGIN = 0x20000000, LENGTH = 32K
  SDRAM      (rwx) : ORIGIN = 0xA0000000, LENGTH = 32M
}

ENTRY(Reset_Handler)

SECTIONS
{
  .text :
  {
    KEEP(*(RESET))
    *(.text .text.*)
    *(.rodata .rodata.*)
    . = ALIGN(4);
    __preinit_array_start = .;
    KEEP(*(.preinit_array))
    __preinit_array_end = .;
    __init_array_start = .;
    KEEP(*(SORT(.init_array.*)))
    KEEP(*(.init_array))
    __init_array_end = .;
  } > FLASH

  .ARM.exidx :
  {
    *(.ARM.exidx* .gnu.linkonce.armexidx.*)
  } > FLASH

  /* Copied from flash by __main. */
  .data : ALIGN(8)
  {
    __data_start = .;
    *(.data .data.*)
    . = ALIGN(8);
    __data_end = .;
  } > RAM AT > FLASH
  __data_load = LOADADDR(.data);

  /* Cleared by __main. */
  .bss (NOLOAD) : ALIGN(8)
  {
    __bss_start = .;
    *(.bss .bss.* COMMON)
    . = ALIGN(8);
    __bss_end = .;
  } > RAM

  /* Written before __main runs (SystemInit's results): left alone. */
  .noinit (NOLOAD) : ALIGN(4)
  {
    *(.noinit .noinit.*)
  } > RAM

  STACK (NOLOAD) : ALIGN(8)
  {
    KEEP(*(STACK))
  } > RAM

  HEAP (NOLOAD) : ALIGN(8)
  {
    KEEP(*(HEAP))
  } > RAM

  .periph_ram (NOLOAD) :
  {
    *(.periph_ram .periph_ram.*)
  } > PERIPH_RAM

  /* Usable only once the SDRAM controller is set up; nobody initialises it
     at start-up. The frame buffer must stay first: the LCD scans from
     0xA0000000. */
  .sdram (NOLOAD) : ALIGN(8)
  {
    KEEP(*(.sdram.frame_buffer))
    *(.sdram .sdram.*)
  } > SDRAM
}

