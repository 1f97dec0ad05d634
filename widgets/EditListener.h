// Callbacks through which an edit field reports its text and asks its owner which keys,
// characters and texts to accept (everything by default).
#pragma once

#include <string>

namespace Quor {

class EditListener {
public:
    virtual ~EditListener() = default;

    virtual void EditWidgetText(int id, const std::string& text) { (void)id; (void)text; }
    virtual bool AllowKey(int id, int keyCode) { (void)id; (void)keyCode; return true; }
    virtual bool AllowChar(int id, char c) { (void)id; (void)c; return true; }
    // A typed character the field did not take: out of its range, not drawn by its font, or not
    // allowed by AllowChar.
    virtual void CharRefused(int id, char c) { (void)id; (void)c; }
    // Asked once for every edit that would change the text (typed, pasted, cut, undone), with
    // the whole text the field would hold after it; the field still holds the text before it.
    // A refusal leaves the field, its cursor and its undo step as they were.
    virtual bool AllowText(int id, const std::string& text) { (void)id; (void)text; return true; }
    // Told after every edit that changed the text (typed, pasted, cut, undone), with the text the
    // field now holds: what follows the field's text acts here, where the questions above only ask.
    virtual void EditWidgetChanged(int id, const std::string& text) { (void)id; (void)text; }
};

} // namespace Quor
