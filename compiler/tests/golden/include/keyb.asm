; library text keyb.asm
