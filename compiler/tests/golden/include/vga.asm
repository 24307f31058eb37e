; library text vga.asm
