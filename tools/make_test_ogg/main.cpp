// Writes an Ogg Vorbis file of a sine tone with libvorbisenc, for the tests and benchmarks.
// It is its own program because the encoder library and the decoder the program uses share
// function names.
//   make_test_ogg <file> <channels> <rate> <frames> <tone Hz>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: make_test_ogg file channels rate frames toneHz\n");
        return 2;
    }
    const int channels = std::atoi(argv[2]);
    const long rate = std::atol(argv[3]);
    const long frames = std::atol(argv[4]);
    const double tone = std::atof(argv[5]);
    FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr)
        return 1;

    vorbis_info vi;
    vorbis_info_init(&vi);
    // Variable-bitrate quality 0.4; a nonzero result means the encoder refused this channel count
    // and rate, and the program exits 1.
    if (vorbis_encode_init_vbr(&vi, channels, rate, 0.4f) != 0)
        return 1;
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    // The single logical stream gets serial number 1.
    ogg_stream_init(&os, 1);

    ogg_packet header, comment, code;
    // The three Vorbis header packets (identification, comment, codebooks) must come before any
    // audio packet.
    vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comment);
    ogg_stream_packetin(&os, &code);
    ogg_page page;
    // Flushing puts the headers on pages of their own, so the first audio data starts on a fresh
    // page.
    while (ogg_stream_flush(&os, &page) != 0) {
        std::fwrite(page.header, 1, size_t(page.header_len), out);
        std::fwrite(page.body, 1, size_t(page.body_len), out);
    }

    long written = 0;
    bool eos = false;
    while (!eos) {
        // Chunks hold at most 1024 frames; for example, 2500 frames give 1024, 1024 and 452, and
        // after that a count of 0.
        long count = frames - written < 1024 ? frames - written : 1024;
        if (count > 0) {
            float** buffer = vorbis_analysis_buffer(&vd, int(count));
            for (long i = 0; i < count; ++i) {
                // Time comes from the absolute frame index, so the sine keeps its phase across
                // chunk boundaries.
                double t = double(written + i) / double(rate);
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = float(0.5 * std::sin(2.0 * 3.14159265358979323846 * tone * t));
            }
            vorbis_analysis_wrote(&vd, int(count));
            written += count;
        } else {
            // Writing 0 frames tells the encoder the input has ended, so it flushes its last
            // blocks and marks the end of the stream.
            vorbis_analysis_wrote(&vd, 0);
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet) != 0) {
                ogg_stream_packetin(&os, &packet);
                // Pageout only returns full pages; the loop stops writing once the page flagged
                // end-of-stream has been written.
                while (!eos && ogg_stream_pageout(&os, &page) != 0) {
                    std::fwrite(page.header, 1, size_t(page.header_len), out);
                    std::fwrite(page.body, 1, size_t(page.body_len), out);
                    if (ogg_page_eos(&page))
                        eos = true;
                }
            }
        }
    }
    // Clears in the reverse order of initialisation.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    // A failed fclose, which can hide a failed buffered write, is reported as exit code 1.
    return std::fclose(out) == 0 ? 0 : 1;
}
