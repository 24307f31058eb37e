#pragma once
// Where a document window gets the helpers that ask the compiler.
class Documents;
class Editor;

namespace Assist {
// Gives the window's text its live check (and the other helpers).
void attach(Editor& editor, Documents& documents);
}
