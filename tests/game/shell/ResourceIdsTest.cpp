// The generated resource variables and bind functions, and the numbered-id lookups: the list's
// shape, binding with a missing name, countries, the animation retiming and the lookup tables.
#include <gtest/gtest.h>

#include "game/shell/DCapResource.h"
#include "game/shell/ResourceBinding.h"
#include "graphics/Image.h"
#include "graphics/MemoryImage.h"
#include "resources/ResourceManager.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>

using namespace Quor;

namespace {

// A manager that hands out the images, fonts and sounds the test put in it; any other id throws
// as a real manager does for a missing resource.
class FakeResources : public ResourceManager {
public:
    // Owns every image by resource name. GetImageThrow hands out raw pointers into this map, so
    // bound variables stay valid only while this fake lives.
    std::map<std::string, std::unique_ptr<Image>> mImages;
    // Sound ids by name. AddGroup gives each sound its position in the group's list plus one, so
    // the first entry of "Sound" gets 1 and its 35th gets 35.
    std::map<std::string, int> mSounds;

    // Every lookup the tests reach is answered by the overrides below from the two maps.
    FakeResources() : ResourceManager(nullptr) {}

    // A second call with the same id replaces and destroys the earlier image, so any pointer
    // already bound to it dangles. The returned pointer stays owned by the map.
    Image* AddImage(const std::string& id)
    {
        auto image = std::make_unique<MemoryImage>();
        Image* raw = image.get();
        mImages[id] = std::move(image);
        return raw;
    }

    // Every image name of a group's list, so that its bind succeeds.
    void AddGroup(const char* group)
    {
        // A group the list does not know leaves count at 0, so nothing is added. Fonts are never
        // added, so a bind that needs a font cannot succeed here.
        std::size_t count = 0;
        const ResourceBinding* list = ResourceGroupBindings(group, &count);
        for (std::size_t i = 0; i < count; ++i)
            if (list[i].kind == ResourceKind::Image)
                AddImage(list[i].name);
            else if (list[i].kind == ResourceKind::Sound)
                mSounds[list[i].name] = static_cast<int>(i) + 1;
    }

    // The handle only points at the stored image; the map keeps ownership.
    SharedImageHandle GetImageThrow(const std::string& id) override
    {
        auto it = mImages.find(id);
        if (it == mImages.end())
            throw ResourceManagerException("Image resource not found: " + id);
        SharedImageHandle handle;
        handle = it->second.get();
        return handle;
    }
    // Throws on a missing name as GetImageThrow does, so a sound absent from the map stops the
    // bind that asks for it.
    int GetSoundThrow(const std::string& id) override
    {
        auto it = mSounds.find(id);
        if (it == mSounds.end())
            throw ResourceManagerException("Sound resource not found: " + id);
        return it->second;
    }
    // Always throws, so any group with a font entry (such as "Init") fails to bind against this
    // fake.
    Font* GetFontThrow(const std::string& id) override { throw ResourceManagerException("Font resource not found: " + id); }
};

// Yields 0 for a group missing from the list, such as "GameCountry8".
std::size_t GroupSize(const char* group)
{
    std::size_t count = 0;
    ResourceGroupBindings(group, &count);
    return count;
}

// Binding tests write the program-wide variables: every test that binds clears them afterwards.
class ResourceBindTest : public ::testing::Test {
protected:
    // Unbinds all groups after each test so that pointers into a destroyed FakeResources never
    // reach the next test.
    void TearDown() override
    {
        for (std::size_t i = 0; i < kResourceGroupCount; ++i)
            UnbindResourceGroup(kResourceGroupNames[i]);
    }
};

} // namespace

TEST(ResourceIdsTest, ListHasTheGroupsNamesAndNumbersOfTheGame)
{
    // 775 bound names in 23 groups, plus the one numbered variable no group binds.
    std::size_t bound = 0;
    for (std::size_t i = 0; i < kResourceGroupCount; ++i)
        bound += GroupSize(kResourceGroupNames[i]);
    // 775 bound names against 776 variables: the extra one is a numbered variable no group lists,
    // which is why ResourceImageById(4) stays null below.
    EXPECT_EQ(bound, 775u);
    EXPECT_EQ(kResourceGroupCount, 23u);
    EXPECT_EQ(kAllResourceVariableCount, 776u);
    // Each name must compare strictly below the next, so the group names are sorted and hold no
    // duplicates.
    for (std::size_t i = 1; i < kResourceGroupCount; ++i)
        EXPECT_LT(std::strcmp(kResourceGroupNames[i - 1], kResourceGroupNames[i]), 0);

    const std::map<std::string, std::size_t> sizes = {
        {"Fx", 31}, {"GameMain", 260}, {"GameReward", 2}, {"GameWorldMap", 1}, {"Init", 123},
        {"MenuAcc", 17}, {"MenuAward", 70}, {"MenuBlueprint", 21}, {"MenuHelp", 9}, {"MenuMain", 23},
        {"MenuPopup", 9}, {"MenuScore", 7}, {"Mg", 8}, {"Sound", 35}, {"Tutor", 23},
        {"GameCountry0", 15}, {"GameCountry1", 14}, {"GameCountry2", 16}, {"GameCountry3", 16},
        {"GameCountry4", 17}, {"GameCountry5", 19}, {"GameCountry6", 16}, {"GameCountry7", 23}};
    for (const auto& [group, size] : sizes)
        EXPECT_EQ(GroupSize(group.c_str()), size) << group;
    // Countries run 0-7, so the ninth country has no list and counts as empty.
    EXPECT_EQ(GroupSize("GameCountry8"), 0u);

    // Kinds of "Init": 17 fonts, 105 images, 1 sound; "Sound" holds sounds only.
    std::map<ResourceKind, int> initKinds;
    std::size_t count = 0;
    // 17 fonts, 105 images and 1 sound make Init's 123 entries.
    const ResourceBinding* init = ResourceGroupBindings("Init", &count);
    for (std::size_t i = 0; i < count; ++i)
        ++initKinds[init[i].kind];
    EXPECT_EQ(initKinds[ResourceKind::Font], 17);
    EXPECT_EQ(initKinds[ResourceKind::Image], 105);
    EXPECT_EQ(initKinds[ResourceKind::Sound], 1);
    const ResourceBinding* sound = ResourceGroupBindings("Sound", &count);
    for (std::size_t i = 0; i < count; ++i)
        EXPECT_EQ(sound[i].kind, ResourceKind::Sound) << sound[i].name;

    // Every numbered name has its own variable, and the numbered fonts are exactly 5-15.
    for (int id = 0; id < RESOURCE_ID_MAX; ++id) {
        // Round trip for every numbered id: name to id, and variable address to id.
        EXPECT_EQ(ResourceIdByName(ResourceNameById(id)), id);
        EXPECT_EQ(ResourceIdByObject(ResourceRefById(id)), id);
        // The font range is closed at both ends. For example, FONT_T14 has id 15 and is a font,
        // while FX_C_BIRD has id 20 and is not.
        EXPECT_EQ(kNumberedResources[id].kind == ResourceKind::Font, id >= 5 && id <= 15) << id;
    }
}

TEST(ResourceIdsTest, LookupsOfNumberedNames)
{
    // Name lookup is exact and case-sensitive. Lowercase "mh_3", the prefix "MH_", the empty
    // string and an unnumbered name all give 333, one past the last id, while "MH_3" gives 281.
    const std::pair<const char*, int> names[] = {
        {"IMG_CURSOR", 0}, {"IMG_SPLASH_4", 4}, {"FONT_T14", 15}, {"FX_C_BIRD", 20}, {"GC0_BG", 21},
        {"GC1_BG", 34}, {"GC2_BG", 45}, {"GC3_BG", 58}, {"GC4_BG", 69}, {"GC5_BG", 80}, {"GC6_BG", 93},
        {"GC7_BG", 104}, {"GC7_BTN_FACTORY_O", 116}, {"GM_BTN_C_0", 117}, {"GM_BTN_C_7_O", 132},
        {"GM_I_LV0", 133}, {"PD_0", 137}, {"PD_80", 217}, {"S_1", 218}, {"S_36", 253}, {"NPC_1", 254},
        {"NPC_25", 278}, {"MH_3", 281}, {"MA_A0", 282}, {"MA_A16_D", 332},
        {"mh_3", 333}, {"GM_BG_CELLAR", 333}, {"", 333}, {"MH_", 333}};
    for (const auto& [name, id] : names)
        EXPECT_EQ(ResourceIdByName(name), id) << name;
    // A null name falls into the same not-found id as an unknown one.
    EXPECT_EQ(ResourceIdByName(nullptr), 333);

    EXPECT_STREQ(ResourceNameById(0), "IMG_CURSOR");
    // Out-of-range ids give an empty string rather than null, so callers can print the result
    // directly.
    EXPECT_STREQ(ResourceNameById(333), "");
    EXPECT_STREQ(ResourceNameById(-1), "");

    EXPECT_EQ(ResourceIdByObject(&FONT_T14), 15);
    // Variables that are bound but unnumbered, such as GM_BG_CELLAR and the sound SE_CLICK, have
    // no id of their own and map to 333.
    EXPECT_EQ(ResourceIdByObject(&GM_BG_CELLAR), 333);
    EXPECT_EQ(ResourceIdByObject(&SE_CLICK), 333);
    EXPECT_EQ(ResourceIdByObject(nullptr), 333);

    // The checked accessor: null outside 0-332, and typed reads that refuse the wrong kind.
    EXPECT_EQ(ResourceRefById(15), static_cast<void*>(&FONT_T14));
    // Negative, one-past-the-end and far-out ids all return null rather than reading past the
    // table.
    for (int id : {-1, 333, 100000})
        EXPECT_EQ(ResourceRefById(id), nullptr) << id;
    // The typed reads check the entry's kind: id 15 is a font, so reading it as an image gives
    // null, and image id 0 read as a font gives null.
    EXPECT_EQ(ResourceImageById(15), nullptr);
    EXPECT_EQ(ResourceFontById(0), nullptr);
    EXPECT_EQ(ResourceImageById(333), nullptr);
    EXPECT_EQ(ResourceImageById(4), nullptr);  // IMG_SPLASH_4: nothing binds it
}

TEST_F(ResourceBindTest, MissingNameStopsTheBindAndKeepsTheLaterVariables)
{
    FakeResources rm;
    rm.AddGroup("MenuHelp");
    ASSERT_TRUE(BindMenuHelpResources(&rm));
    Image* oldMh2 = MH_2;
    Image* oldRight = MH_BTN_RIGHT_C;
    ASSERT_NE(oldMh2, nullptr);

    FakeResources second;
    second.AddGroup("MenuHelp");
    // Removing MH_2 from the second manager makes its bind throw partway through the list.
    second.mImages.erase("MH_2");
    EXPECT_FALSE(BindMenuHelpResources(&second));
    // Names before the failure take the second manager's images, while MH_2 and every later name
    // keep the first bind's pointers.
    EXPECT_EQ(MH_1, second.mImages["MH_1"].get());
    EXPECT_EQ(MH_2, oldMh2);
    EXPECT_EQ(MH_BTN_RIGHT_C, oldRight);
    // The id accessor reads the variable itself, so it follows the latest partial bind.
    EXPECT_EQ(ResourceImageById(MH_1_ID), MH_1);

    // Deleting the group leaves no stale picture behind.
    UnbindResourceGroup("MenuHelp");
    EXPECT_EQ(MH_1, nullptr);
    EXPECT_EQ(MH_BTN_RIGHT_C, nullptr);
}

TEST_F(ResourceBindTest, CountriesBindTheirOwnNamesOnly)
{
    FakeResources rm;
    for (int c = 0; c < 8; ++c)
        rm.AddGroup(("GameCountry" + std::to_string(c)).c_str());
    // Country numbers outside 0-7 are accepted but bind nothing, so GC3_BG and GC2_BG stay null.
    EXPECT_TRUE(BindGameCountryResources(&rm, 8));
    EXPECT_TRUE(BindGameCountryResources(&rm, -1));
    EXPECT_EQ(GC3_BG, nullptr);
    EXPECT_EQ(GC2_BG, nullptr);

    EXPECT_TRUE(BindGameCountryResources(&rm, 3));
    std::size_t count = 0;
    const ResourceBinding* list = ResourceGroupBindings("GameCountry3", &count);
    ASSERT_EQ(count, 16u);
    for (std::size_t i = 0; i < count; ++i)
        EXPECT_EQ(*static_cast<Image**>(list[i].variable), rm.mImages[list[i].name].get()) << list[i].name;
    // Only country 3's variables are written; the neighbouring countries stay unbound.
    EXPECT_EQ(GC2_BG, nullptr);
    EXPECT_EQ(GC4_BG, nullptr);
}

TEST_F(ResourceBindTest, RetimedAnimationsHoldTheirFirstCel)
{
    struct Case {
        const char* group;
        const char* name;
        int hold;
    };
    const Case cases[] = {{"Fx", "FX_C_UI_DATE", 300}, {"GameCountry3", "GC3_CUP", 400},
                          {"GameMain", "GM_FACTORY_MG2", 70}, {"GameMain", "GM_FACTORY_MG3", 70}};
    for (const Case& c : cases) {
        FakeResources rm;
        rm.AddGroup(c.group);
        Image* image = rm.mImages[c.name].get();
        // Makes the named image a looping four-frame animation with a 90 delay per frame before
        // the bind runs.
        image->mNumCols = 4;
        image->mAnimInfo = new ImageAnimation();
        image->mAnimInfo->mAnimType = ImageAnimation::AnimType_Loop;
        image->mAnimInfo->mFrameDelay = 90;
        image->mAnimInfo->SetUp(4, 0, 0);
        if (std::strcmp(c.group, "Fx") == 0)
            ASSERT_TRUE(BindFxResources(&rm));
        else if (std::strcmp(c.group, "GameMain") == 0)
            ASSERT_TRUE(BindGameMainResources(&rm));
        else
            ASSERT_TRUE(BindGameCountryResources(&rm, 3));
        // The bind replaces only the first frame's delay. For GC3_CUP that gives 400, 90, 90, 90,
        // a total of 400 + 3 × 90 = 670.
        EXPECT_EQ(image->mAnimInfo->mPerFrameDelay, (std::vector<int>{c.hold, 90, 90, 90})) << c.name;
        EXPECT_EQ(image->mAnimInfo->mTotalAnimTime, c.hold + 3 * 90) << c.name;
    }
    // A still image named there is left alone.
    FakeResources rm;
    rm.AddGroup("Fx");
    EXPECT_TRUE(BindFxResources(&rm));
    // A fresh MemoryImage carries no animation info, and the bind does not create one for it.
    EXPECT_EQ(FX_C_UI_DATE->mAnimInfo, nullptr);
}

TEST_F(ResourceBindTest, SoundsBindTheirIds)
{
    FakeResources rm;
    rm.AddGroup("Sound");
    ASSERT_TRUE(BindSoundResources(&rm));
    // The values come from AddGroup's numbering: SE_CLICK is first in the list, and SE_ENV_WIND is
    // last of 35.
    EXPECT_EQ(SE_CLICK, 1);
    EXPECT_EQ(SE_ENV_WIND, 35);
    // Deleting the group keeps sound ids (they are numbers, not pointers).
    UnbindResourceGroup("Sound");
    EXPECT_EQ(SE_CLICK, 1);
}

TEST_F(ResourceBindTest, DeletingAGroupClearsItsPictures)
{
    FakeResources rm;
    rm.AddGroup("MenuHelp");
    rm.AddGroup("Fx");
    ASSERT_TRUE(BindMenuHelpResources(&rm));
    ASSERT_TRUE(BindFxResources(&rm));

    // DeleteResources with a group name clears only that group's image variables. Called with an
    // empty name, it clears the Fx group as well.
    DCapResource game(nullptr);
    game.DeleteResources("MenuHelp");
    EXPECT_EQ(MH_1, nullptr);
    EXPECT_EQ(ResourceImageById(MH_3_ID), nullptr);
    EXPECT_NE(FX_C_BIRD, nullptr);
    game.DeleteResources("");
    EXPECT_EQ(FX_C_BIRD, nullptr);
}
