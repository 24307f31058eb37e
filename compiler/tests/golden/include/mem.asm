; library text mem.asm
