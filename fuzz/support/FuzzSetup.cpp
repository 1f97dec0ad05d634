// What every fuzz target's process sets up before its first input: faults go to the fuzzer's
// own handling rather than to the game's crash report, and pictures are held small enough that
// the largest one a reader accepts is decoded within the time one input may take.
#include "app/CrashCatcher.h"
#include "resources/ImageLib.h"

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    Quor::CrashCatcher::Uninstall();
    Quor::ImageLib::SetMaxImageDimension(4096);
    return 0;
}
