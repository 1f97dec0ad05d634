// The steps of the tutorial's script (DataTutor.xml) that the code acts on by their ids, named
// here once: the screens look them up by these names, and the content tool checks each against
// the script, so that a step renumbered there cannot leave the code waiting for a step that never
// comes.
#pragma once

namespace Quor::TutorialSteps {

// The first sale in the cellar: it must sell ten pieces of the first product.
inline constexpr int kSellTen = 38;
// The report of the first production, at which the frame offers neither its Menu nor Skip All.
inline constexpr int kWithoutMenu[2] = {61, 62};
// The help page is open over the game: the bar's hint keeps still.
inline constexpr int kHelpOpen = 83;
// The first steps of the three lessons: the factory's mini-game button opens the lesson's game.
inline constexpr int kMachineLesson = 501;
inline constexpr int kShapingLesson = 601;
inline constexpr int kGlazingLesson = 701;
// The Production Machine's lesson halts its tenth row while this step's words are read.
inline constexpr int kMachineWait = 508;
// Glaze Selection's lesson: the steps that ask for a covered bowl to be opened, passed by the
// event of their own id.
inline constexpr int kOpenBowl = 706;
inline constexpr int kOpenBowlAgain = 708;
// The pages that follow a lesson's result, by its stars (one, two, three).
inline constexpr int kShapingResults[3] = {609, 610, 611};
inline constexpr int kGlazingResults[3] = {709, 710, 711};

} // namespace Quor::TutorialSteps
