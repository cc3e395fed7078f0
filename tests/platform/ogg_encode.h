// Encodes test sounds with libvorbisenc.
#pragma once

#include <gtest/gtest.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace test {

// Encodes `seconds` of a sine wave of `hz` at `rate` with `channels` channels, with
// some noise mixed in when asked (noise needs many more pages than a pure tone).
inline std::vector<uint8_t> encode_sine(int rate, int channels, double seconds, double hz,
                                 double noise = 0.0) {
  // The generator's seed is fixed, so each call with the same arguments mixes in the same noise
  // samples.
  uint32_t lcg = 1;
  std::vector<uint8_t> out;
  vorbis_info vi;
  vorbis_info_init(&vi);
  // A quality of 0.4 selects variable-bitrate encoding. If set-up fails, the empty vector is
  // returned and the test records a non-fatal failure.
  if (vorbis_encode_init_vbr(&vi, channels, rate, 0.4f) != 0) {
    ADD_FAILURE() << "encoder set-up failed";
    return out;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 12345);
  ogg_packet header, comment, code;
  vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comment);
  ogg_stream_packetin(&os, &code);
  ogg_page page;
  auto put_page = [&] { out.insert(out.end(), page.header, page.header + page.header_len);
                        out.insert(out.end(), page.body, page.body + page.body_len); };
  while (ogg_stream_flush(&os, &page)) put_page();

  // The total is counted in samples per channel. For example, 44100 Hz for 0.5 s gives 22050
  // samples: 21 chunks of 1024, then 546.
  const long total = static_cast<long>(rate * seconds);
  long done = 0;
  bool eos = false;
  while (!eos) {
    // Once every sample is written, chunk is 0 on each pass. wrote(0) then marks the end of input,
    // and the loop keeps draining until a page with the end-of-stream flag comes out.
    const long chunk = std::min<long>(1024, total - done);
    if (chunk > 0) {
      float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(chunk));
      for (long i = 0; i < chunk; ++i) {
        lcg = lcg * 1664525u + 1013904223u;
        // The top 24 bits of the generator divided by 2^24 lie in [0, 1). So the noise lies in
        // [-noise/2, noise/2).
        double n = noise * (static_cast<double>(lcg >> 8) / (1 << 24) - 0.5);
        // Indexing by done + i keeps the sine's phase continuous across chunks. The 0.5 amplitude
        // leaves headroom for the noise.
        float v = static_cast<float>(0.5 * std::sin(2 * M_PI * hz * static_cast<double>(done + i) / rate) + n);
        for (int ch = 0; ch < channels; ++ch) buf[ch][i] = v;
      }
      vorbis_analysis_wrote(&vd, static_cast<int>(chunk));
      done += chunk;
    } else {
      vorbis_analysis_wrote(&vd, 0);
    }
    // Each analysed block goes through the bitrate manager. Its finished packets are paged out as
    // soon as whole pages are ready.
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &page)) {
          put_page();
          if (ogg_page_eos(&page)) eos = true;
        }
      }
    }
  }
  // Teardown runs in the reverse order of set-up.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

}  // namespace test
