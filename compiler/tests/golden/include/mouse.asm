; library text mouse.asm
