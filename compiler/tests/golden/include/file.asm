; library text file.asm
