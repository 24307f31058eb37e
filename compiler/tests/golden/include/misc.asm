; library text misc.asm
