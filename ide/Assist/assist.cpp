/*
 * Equips an editor with its helpers; the live check is made first because folding takes it, while
 * completion and navigator share the documents.
 */
#include "Assist/assist.h"

#include "Assist/completion.h"
#include "Assist/folding.h"
#include "Assist/livecheck.h"
#include "Assist/navigator.h"
#include "Editor/codeedit.h"
#include "Editor/editor.h"

namespace Assist {
void attach(Editor& editor, Documents& documents) {
    auto* live = new LiveCheck(editor.text());
    new Folding(editor.text(), live);
    new Completion(editor.text(), documents);
    new Navigator(editor.text(), documents);
}
} // namespace Assist
