// Load time and peak memory of large background pictures: a 24-megapixel photo as JPEG and as
// bitmap, and a 96-megapixel JPEG. The fixtures are written row by row, so making them costs no
// memory worth counting; the peak reported is how far the resident size rose above where it
// stood during the first load (Linux: VmHWM, reset through clear_refs).
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <vector>

#include "render/picture.h"
#include "render/sprites.h"

// Counting allocator: every malloc of the process passes through here, so the benchmark can
// report the largest amount of heap a load had in use at once.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

namespace {
std::atomic<long long> gLive{0};
std::atomic<long long> gPeak{0};
void Count(void* p, int sign) {
  if (!p) return;
  const long long now = gLive += sign * static_cast<long long>(malloc_usable_size(p));
  long long peak = gPeak.load();
  while (now > peak && !gPeak.compare_exchange_weak(peak, now)) {
  }
}
}  // namespace

extern "C" {
void* malloc(std::size_t n) {
  void* p = __libc_malloc(n);
  Count(p, 1);
  return p;
}
void* calloc(std::size_t n, std::size_t size) {
  void* p = __libc_calloc(n, size);
  Count(p, 1);
  return p;
}
void* realloc(void* old, std::size_t n) {
  Count(old, -1);
  void* p = __libc_realloc(old, n);
  Count(p ? p : (n ? old : nullptr), 1);
  return p;
}
void free(void* p) {
  Count(p, -1);
  __libc_free(p);
}
void* memalign(std::size_t align, std::size_t n) {
  void* p = __libc_memalign(align, n);
  Count(p, 1);
  return p;
}
void* aligned_alloc(std::size_t align, std::size_t n) { return memalign(align, n); }
int posix_memalign(void** out, std::size_t align, std::size_t n) {
  *out = memalign(align, n);
  return *out ? 0 : 12;  // ENOMEM
}
}

namespace {

using glintrow::LoadSlidePicture;

// A field of /proc/self/status in kB (VmRSS: resident now, VmHWM: its high-water mark).
long StatusKb(const char* field) {
  QFile status("/proc/self/status");
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(field)) return line.mid(static_cast<int>(std::strlen(field))).trimmed().split(' ')[0].toLong();
  }
  return -1;
}

// Starts a new high-water mark at the current resident size.
void ResetPeak() {
  QFile clear("/proc/self/clear_refs");
  if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

// A photo-like pattern: broad gradients, soft waves and some grain, so JPEG has work to do.
void PhotoRow(int y, int w, int h, std::vector<unsigned char>& row) {
  for (int x = 0; x < w; ++x) {
    const std::uint32_t n = (static_cast<std::uint32_t>(x) * 2654435761u) ^
                            (static_cast<std::uint32_t>(y) * 40503u);
    const int grain = static_cast<int>((n >> 13) & 15) - 8;
    const double wave = std::sin(x * 0.013) * std::cos(y * 0.011) * 40;
    row[x * 3] = static_cast<unsigned char>(std::clamp(60 + 150.0 * x / w + wave + grain, 0.0, 255.0));
    row[x * 3 + 1] = static_cast<unsigned char>(std::clamp(40 + 120.0 * y / h - wave + grain, 0.0, 255.0));
    row[x * 3 + 2] = static_cast<unsigned char>(std::clamp(120 + wave * 1.5 + grain, 0.0, 255.0));
  }
}

void WriteJpeg(const QString& path, int w, int h) {
  std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, file);
  cinfo.image_width = w;
  cinfo.image_height = h;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 90, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<unsigned char> row(static_cast<std::size_t>(w) * 3);
  while (cinfo.next_scanline < cinfo.image_height) {
    PhotoRow(static_cast<int>(cinfo.next_scanline), w, h, row);
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&cinfo, &r, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::fclose(file);
}

void WriteBmp(const QString& path, int w, int h) {
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  const int stride = ((w * 24 + 31) / 32) * 4;
  unsigned char header[54] = {'B', 'M'};
  auto put32 = [&](int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) header[at + i] = static_cast<unsigned char>(v >> (8 * i));
  };
  put32(2, 54 + static_cast<std::uint32_t>(stride) * h);
  put32(10, 54);
  put32(14, 40);
  put32(18, w);
  put32(22, h);
  header[26] = 1;
  header[28] = 24;
  file.write(reinterpret_cast<const char*>(header), 54);
  std::vector<unsigned char> rgb(static_cast<std::size_t>(w) * 3);
  QByteArray row(stride, 0);
  for (int y = h - 1; y >= 0; --y) {  // bottom row first
    PhotoRow(y, w, h, rgb);
    for (int x = 0; x < w; ++x) {
      row[x * 3] = static_cast<char>(rgb[x * 3 + 2]);
      row[x * 3 + 1] = static_cast<char>(rgb[x * 3 + 1]);
      row[x * 3 + 2] = static_cast<char>(rgb[x * 3]);
    }
    file.write(row);
  }
}

QTemporaryDir& Dir() {
  static QTemporaryDir dir;
  return dir;
}

void LoadPicture(benchmark::State& state, const QString& name, int w, int h, bool bitmap) {
  const QString path = Dir().filePath(name);
  if (!QFile::exists(path)) bitmap ? WriteBmp(path, w, h) : WriteJpeg(path, w, h);
  ResetPeak();
  const long before = StatusKb("VmRSS:");
  const long long heapBefore = gLive.load();
  gPeak = heapBefore;
  QImage slide = LoadSlidePicture(path, QString());
  const long after = StatusKb("VmHWM:");
  state.counters["peak_heap_MB"] = (gPeak.load() - heapBefore) / 1048576.0;
  for (auto _ : state) {
    slide = LoadSlidePicture(path, QString());
    benchmark::DoNotOptimize(slide.constBits());
  }
  state.counters["width"] = slide.width();
  state.counters["file_MB"] = QFileInfo(path).size() / 1048576.0;
  state.counters["peak_rss_growth_MB"] = (after - before) / 1024.0;
  state.counters["full_decode_MB"] = 4.0 * w * h / 1048576.0;
}

void BM_Jpeg6000x4000(benchmark::State& state) { LoadPicture(state, "photo.jpg", 6000, 4000, false); }
void BM_Bitmap6000x4000(benchmark::State& state) { LoadPicture(state, "photo.bmp", 6000, 4000, true); }
void BM_Jpeg12000x8000(benchmark::State& state) { LoadPicture(state, "huge.jpg", 12000, 8000, false); }
// What start-up spends on the artwork: every sprite drawn and the tile decoded.
void BM_Sprites(benchmark::State& state) {
  for (auto _ : state) {
    glintrow::Sprites sprites;
    benchmark::DoNotOptimize(&sprites);
  }
}

BENCHMARK(BM_Jpeg6000x4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bitmap6000x4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Jpeg12000x8000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sprites)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
