; library text dpmi.asm
