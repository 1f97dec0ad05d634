// Callbacks through which an edit field asks its owner which keys, characters and texts to accept
// (everything by default), and tells it what it took and what it refused. The questions
// (Allow...) only answer, as often as the field asks; what the owner does about an edit, a key or
// a refusal (a note it shows, say) it does when told (ActOn..., ...Refused), once the field has
// taken the edit or left itself as it was.
#pragma once

#include <string>

namespace Quor {

class EditListener {
public:
    virtual ~EditListener() = default;

    // Enter pressed in the field, with its text.
    virtual void EditWidgetText(int id, const std::string& text) { (void)id; (void)text; }
    virtual bool AllowKey(int id, int keyCode) { (void)id; (void)keyCode; return true; }
    virtual bool AllowChar(int id, char c) { (void)id; (void)c; return true; }
    // A typed or pasted character the field did not take: out of its range, not drawn by its
    // font, or not allowed by AllowChar (a typed control character is not told). A paste holding
    // one is refused whole, and told for its first such character, a line break inside it too.
    virtual void CharRefused(int id, char c) { (void)id; (void)c; }
    // Asked once for every edit that would change the text (typed, pasted, cut, undone), with
    // the whole text the field would hold after it; the field still holds the text before it.
    // A refusal leaves the field, its cursor and its undo step as they were.
    virtual bool AllowText(int id, const std::string& text) { (void)id; (void)text; return true; }
    // Told once an edit was refused whole by AllowText, or a paste by the field's character or
    // pixel limits, with the text it would have held; the field holds the text before it.
    virtual void TextRefused(int id, const std::string& text) { (void)id; (void)text; }
    // Told last when the refused edit was a paste, whatever refused it: the pasted text (the
    // clipboard's, without the white space around it) and the text the field would have held.
    virtual void PasteRefused(int id, const std::string& pasted, const std::string& text)
    {
        (void)id;
        (void)pasted;
        (void)text;
    }
    // Told once an edit the field took has changed its text, with the text it now holds.
    virtual void ActOnEdit(int id, const std::string& text) { (void)id; (void)text; }
    // Told once the field has handled a key AllowKey let through (after EditWidgetText for Enter).
    virtual void ActOnKey(int id, int keyCode) { (void)id; (void)keyCode; }
};

} // namespace Quor
