; library text text.asm
