// Assignments, implicit declarations and SUB calls: the statements whose
// first word is not a keyword.
#pragma once
#include <string>
#include <string_view>

void CompileAssignment(std::string inner);
// Compiles a statement text built by a handler as if it were a source line.
void CompileStatementText(std::string_view text);
