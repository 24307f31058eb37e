#include "Assist/assist.h"

#include "Assist/livecheck.h"
#include "Editor/codeedit.h"
#include "Editor/editor.h"

namespace Assist {
void attach(Editor& editor, Documents& documents) {
    (void)documents;
    new LiveCheck(editor.text());
}
} // namespace Assist
