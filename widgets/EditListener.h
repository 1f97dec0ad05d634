// Callbacks through which an edit field asks its owner which keys, characters and texts to accept
// (everything by default), and tells it what it took. The questions (Allow...) only answer, as
// often as the field asks; what the owner does about an edit or a key it does when told
// (ActOn...), once the field has taken it.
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
    // font, or not allowed by AllowChar.
    virtual void CharRefused(int id, char c) { (void)id; (void)c; }
    // Asked once for every edit that would change the text (typed, pasted, cut, undone), with
    // the whole text the field would hold after it; the field still holds the text before it.
    // A refusal leaves the field, its cursor and its undo step as they were.
    virtual bool AllowText(int id, const std::string& text) { (void)id; (void)text; return true; }
    // Told once an edit the field took has changed its text, with the text it now holds.
    virtual void ActOnEdit(int id, const std::string& text) { (void)id; (void)text; }
    // Told once the field has handled a key AllowKey let through (after EditWidgetText for Enter).
    virtual void ActOnKey(int id, int keyCode) { (void)id; (void)keyCode; }
};

} // namespace Quor
