; library text svga.asm
