// libFuzzer target: block libraries ("Library.blk") as the program loads them at start-up, the
// blocks then measured, drawn and picked, and the drawing freed.
//
// A text's font is a desktop font, which needs the application object the program always has: the
// target makes one, on the off-screen platform, before the first input.
//
// With VELKORA_FUZZ_SEEDS=<folder> set, the target first writes there libraries of the program's own
// making that hold texts, to start a corpus from.
#include <QGuiApplication>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "cad/blocks2d.h"
#include "cad/drawing.h"
#include "cad/entities.h"
#include "cad/primitives2d.h"
#include "cad/text2d.h"
#include "cad/vect_text2d.h"
#include "platform/binary_stream.h"
#include "platform/canvas.h"
#include "platform/dialogs.h"
#include "platform/exception.h"
#include "platform/stream.h"

namespace {

// The blocks of `drawing` as a library the program writes: the tag, the marker 2, the blocks.
void WriteSeed(const std::string& folder, const std::string& name, cad::TKQCmp2D& drawing) {
  platform::ByteWriter w;
  w.Write("KQ-002", 6);
  w.U8(2);
  drawing.SaveBlocks(w, true);
  const platform::Bytes bytes = w.Take();
  std::ofstream(folder + "/" + name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteSeeds(const std::string& folder) {
  cad::TKQCmp2D drawing;
  auto* label = drawing.AddSourceBlock(-1, std::make_unique<cad::TSourceBlock2D>(-1, "Label"));
  label->IsLibraryBlock = true;
  label->AddChild(std::make_unique<cad::TText2D>(1, cad::Point2D(0, 0), cad::Point2D(9, 3), 2, "Velkora"));
  label->AddChild(std::make_unique<cad::TLine2D>(2, cad::Point2D(0, -1), cad::Point2D(9, -1)));
  label->AddChild(
      std::make_unique<cad::TJustifiedVectText2D>(3, cad::Point2D(0, 4), cad::Point2D(8, 6), nullptr, 1.5, "Ab\r\nc"));
  label->UpdateAndNotify();
  WriteSeed(folder, "text", drawing);
  // A second block places the first: the text drawn through a block's transform.
  auto* sign = drawing.AddSourceBlock(-1, std::make_unique<cad::TSourceBlock2D>(-1, "Sign"));
  sign->IsLibraryBlock = true;
  auto placed = std::make_unique<cad::TBlock2D>(1, *label);
  placed->SetTransform(cad::Translate2D(5, 2));
  sign->AddChild(std::move(placed));
  sign->UpdateAndNotify();
  WriteSeed(folder, "placed text", drawing);
}

}  // namespace

// The desktop's font library keeps caches of its own until the process ends: no leak of the target's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The fuzzer's own arguments are no business of Qt's.
  static int argc = 1;
  static char name[] = "fuzz_block_library";
  static char* argv[] = {name, nullptr};
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Lives as long as the process, as the program's does.
  static QGuiApplication* application = new QGuiApplication(argc, argv);
  (void)application;
  cad::KQSysStartEntities();
  if (const char* folder = std::getenv("VELKORA_FUZZ_SEEDS")) WriteSeeds(folder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::RecordingDialogs dialogs;
  platform::ScopedDialogs scopedDialogs(&dialogs);
  cad::TKQCmp2D drawing;
  try {
    platform::MemoryStream stream(platform::Bytes(data, data + size));
    drawing.LoadLibrary(stream);
  } catch (const platform::Exception&) {
  }
  platform::Canvas canvas(16, 16);
  cad::TDecorativeCanvas decorative(canvas);
  auto blocks = drawing.SourceBlocksIterator();
  for (cad::TGraphicObject* o = blocks->First(); o; o = blocks->Next()) {
    auto* block = dynamic_cast<cad::TSourceBlock2D*>(o);
    if (!block) continue;
    cad::TBlock2D placed(0, *block);
    placed.UpdateAndNotify();
    placed.Draw(cad::IdentityTransform2D, decorative, cad::Rect2D(0, 0, 16, 16), 0);
    double distance = 0;
    (void)placed.PickTest(cad::Point2D(1, 1), 0.5, distance);
  }
  blocks.reset();
  // The drawing frees its blocks as it goes; blocks that place each other are reported and freed.
  return 0;
}
