; library text string.asm
