/*
 * Helpers shared by the menu screens: they release a screen's resource group, build image buttons
 * sized to their normal image, close a screen through deferred deletion, give hover feedback, draw
 * the main menu under a popup and delete owned children. Each helper takes the GameApp or the
 * screen it acts on and keeps no state of its own.
 */
#include "game/shell/MenuScreen.h"

#include "game/shell/DCapResource.h"
#include "game/shell/GameApp.h"
#include "game/shell/ResourceBinding.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "widgets/ButtonWidget.h"
#include "widgets/WidgetManager.h"

namespace Quor {

void ReleaseScreenGroup(GameApp* app, const char* group)
{
    app->resourceManager->DeleteResources(group);
    UnbindResourceGroup(group);
}

ButtonWidget* MakeImageButton(int id, ButtonListener* listener, Image* normal, Image* over, Image* down, int x,
                              int y, bool treeDraws)
{
    auto* button = new ButtonWidget(id, listener);
    button->mButtonImage = normal;
    button->mOverImage = over;
    button->mDownImage = down;
    button->mBtnNoDraw = !treeDraws;
    // A null normal image gives a 0 by 0 button, because ImageWidth and ImageHeight return 0 for
    // null.
    button->Resize(x, y, ImageWidth(normal), ImageHeight(normal));
    return button;
}

void CloseScreen(GameApp* app, Widget* screen, int slot)
{
    if (screen->mWidgetManager)
        screen->mWidgetManager->RemoveWidget(screen);
    app->SafeDeleteWidget(screen);
    // Slot 0 and out-of-range slots are left alone, and a slot is emptied only while it still
    // points at this screen, so a newer screen in that slot stays.
    if (slot > 0 && slot < SCREEN_SLOTS && app->screens[slot] == screen)
        app->screens[slot] = nullptr;
}

void ShowButtonHover(GameApp* app, Widget* screen)
{
    app->PlaySample(SE_UI_OVER);
    screen->ShowFinger(true);
}

void DrawMainMenuBelow(GameApp* app, Graphics* g)
{
    if (Widget* menu = app->screens[SCREEN_MAIN_MENU]) {
        // The push and pop keep the menu's state changes from carrying into the popup's own
        // drawing.
        g->PushState();
        menu->Draw(g);
        g->PopState();
    }
}

void DeleteChild(Widget* screen, Widget* child)
{
    if (!child)
        return;
    screen->RemoveWidget(child);
    delete child;
}

int ImageWidth(const Image* image)
{
    return image ? image->GetWidth() : 0;
}

int ImageHeight(const Image* image)
{
    return image ? image->GetHeight() : 0;
}

} // namespace Quor
