; library text math.asm
