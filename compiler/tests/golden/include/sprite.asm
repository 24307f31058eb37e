; library text sprite.asm
