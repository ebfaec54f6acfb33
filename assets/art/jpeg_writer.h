// Writes an RGB picture as a baseline JPEG with libjpeg. Shared by the build-time generators of
// the game's pictures; they stop the build with a message when libjpeg fails.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <string>
#include <vector>

namespace glintrow::art {

// rgb: width * height * 3 bytes, rows top to bottom. Returns the encoded file.
inline std::vector<unsigned char> EncodeJpeg(const std::vector<unsigned char>& rgb, int width,
                                             int height, int quality) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);  // the default handler prints and exits: fine for a generator
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  cinfo.optimize_coding = TRUE;
  // Full-resolution colour keeps thin bright details (stars, edges) clean.
  for (int c = 0; c < 3; ++c) {
    cinfo.comp_info[c].h_samp_factor = 1;
    cinfo.comp_info[c].v_samp_factor = 1;
  }
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(&rgb[static_cast<std::size_t>(cinfo.next_scanline) * width * 3]);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<unsigned char> out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

inline void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

// A C++ source that builds bytes into the program as glintrow::<name>[] and <name>Size.
inline std::vector<unsigned char> BytesAsSource(const std::string& comment, const std::string& name,
                                                const std::vector<unsigned char>& bytes) {
  std::string source = "// " + comment + "\n#include <cstddef>\n\nnamespace glintrow {\n\nextern const unsigned char " +
                       name + "[];\nextern const std::size_t " + name + "Size;\n\nalignas(16) const unsigned char " + name +
                       "[] = {";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i % 16 == 0) source += "\n   ";
    source += ' ';
    source += std::to_string(bytes[i]);
    source += ',';
  }
  source += "\n};\nconst std::size_t " + name + "Size = sizeof(" + name + ");\n\n}  // namespace glintrow\n";
  return {source.begin(), source.end()};
}

}  // namespace glintrow::art
