// Entry points shared between the statement families themselves.
#pragma once

// LINE INPUT channel, variable: the rest of a LINE statement whose second
// word was INPUT.
void CompileLineInput();
