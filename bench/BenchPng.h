// The reference the loading benchmarks compare with: files of the archive read into memory
// beforehand, then decoded with libpng alone, into arrays kept as a loader keeps its pictures or
// into one reused array.
#pragma once

#include "resources/PakInterface.h"
#include "resources/ResourceManager.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace quorbench {

// The bytes of a file of the archive (or of the name with ".png" added); empty when neither can
// be read.
inline std::vector<uint8_t> ReadPakFile(const std::string& name)
{
    std::vector<uint8_t> bytes;
    for (const std::string& path : {name, name + ".png"}) {
        Quor::PakFile* file = Quor::PakFOpen(path.c_str(), "rb");
        if (!file)
            continue;
        Quor::PakFSeek(file, 0, SEEK_END);
        const long size = Quor::PakFTell(file);
        Quor::PakFSeek(file, 0, SEEK_SET);
        if (size > 0) {
            bytes.resize(size_t(size));
            bytes.resize(Quor::PakFRead(bytes.data(), 1, bytes.size(), file));
        }
        Quor::PakFClose(file);
        if (!bytes.empty())
            break;
    }
    return bytes;
}

// The file names of a group's pictures, as its manifest gives them.
inline std::vector<std::string> GroupImagePaths(Quor::ResourceManager& manager, const std::string& group)
{
    std::vector<std::string> names;
    for (Quor::ResourceManager::BaseRes* res : manager.mResGroupMap[group])
        if (res->mType == Quor::ResourceManager::ResType_Image)
            names.push_back(res->mPath);
    return names;
}

// Where the reference puts the pixels. kLikeLoader: every picture into an array of its own, sized
// as the image loader sizes its arrays (one spare word), all kept to the end of the iteration and
// freed between iterations (untimed), as a group load keeps its pictures and the group's release
// frees them; this is the reference a load is measured against. kOneArray: one array takes every
// picture in turn, warm in the cache: the least any decode of these files can cost, which no
// loader that keeps its pictures reaches.
enum class PixelMemory { kLikeLoader, kOneArray };

// Reads the files, then decodes all of them once per iteration; the benchmark is skipped when
// a file cannot be read or decoded.
inline void DecodeWithLibpng(benchmark::State& state, const std::vector<std::string>& names,
                             PixelMemory memory = PixelMemory::kLikeLoader)
{
    std::vector<std::vector<uint8_t>> files;
    for (const std::string& name : names) {
        files.push_back(ReadPakFile(name));
        if (files.back().empty()) {
            state.SkipWithError(("cannot read " + name).c_str());
            return;
        }
    }
    const bool keep = memory == PixelMemory::kLikeLoader;
    std::vector<uint32_t> pixels;
    std::vector<std::unique_ptr<uint32_t[]>> kept;
    kept.reserve(files.size());
    for (auto _ : state) {
        for (const std::vector<uint8_t>& bytes : files) {
            png_image image{};
            image.version = PNG_IMAGE_VERSION;
            if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
                state.SkipWithError(image.message);
                return;
            }
            image.format = PNG_FORMAT_BGRA;
            const size_t count = size_t(image.width) * image.height;
            uint32_t* out;
            if (keep) {
                kept.emplace_back(new uint32_t[count + 1]);
                out = kept.back().get();
            } else {
                pixels.resize(count);
                out = pixels.data();
            }
            if (!png_image_finish_read(&image, nullptr, out, 0, nullptr)) {
                state.SkipWithError(image.message);
                return;
            }
            benchmark::DoNotOptimize(out);
        }
        if (keep) {
            state.PauseTiming();
            kept.clear();
            state.ResumeTiming();
        }
    }
    state.counters["images"] = double(files.size());
}

} // namespace quorbench
