/*
 * Loads the OpenGL and GLU libraries with dlopen and fills a table of OpenGL entry points and
 * capability flags for the current EGL context. LoadForCurrentContext reads the version and the
 * extension names into buffer_ and sets the flags from the included lists. It then resolves each
 * entry through the resolver, trying several name suffixes and falling back to a stub that logs
 * and aborts. One table at a time is active through process-wide state; when none is, a stub table
 * answers. The texture formats read the active table's flags through a query registered at static
 * initialisation.
 */
#include "scene3d/gl_entry_points.h"

#include <EGL/egl.h>
#include <dlfcn.h>

#include <cctype>
#include <cfenv>
#include <charconv>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "scene3d/rendering_log.h"
#include "scene3d/silent_abort.h"
#include "scene3d/texture_format.h"

namespace scene3d {

namespace {

struct Libraries {
  void* gl = nullptr;
  void* glu = nullptr;
  // Counts the loads of libGLU: a handle freed and loaded again may come back as the same pointer,
  // with the library mapped elsewhere.
  uint64_t gluLoads = 0;
};

// One set of handles for the whole process, shared by the loaders and the resolver below and built
// on first use.
Libraries& Held() {
  static Libraries libraries;
  return libraries;
}

// The window-system extensions, by the names the table tests, with what EGL offers in their place:
// a name is listed when the EGL display has the extension on the right (an empty one: EGL 1.4
// itself has the feature).
struct PlatformEquivalent {
  const char* name;
  const char* egl;
};
// The list is returned in this order; two names may share one EGL extension and then appear or
// vanish together.
constexpr PlatformEquivalent kPlatformEquivalents[] = {
    {"WGL_ARB_create_context", "EGL_KHR_create_context"},
    {"WGL_ARB_create_context_profile", "EGL_KHR_create_context"},
    {"WGL_ARB_extensions_string", ""},
    {"WGL_ARB_framebuffer_sRGB", "EGL_KHR_gl_colorspace"},
    {"WGL_EXT_framebuffer_sRGB", "EGL_KHR_gl_colorspace"},
    {"WGL_ARB_make_current_read", ""},
    {"WGL_ARB_multisample", ""},
    {"WGL_ARB_pbuffer", ""},
    {"WGL_ARB_pixel_format", ""},
    {"WGL_ARB_pixel_format_float", "EGL_EXT_pixel_format_float"},
    {"WGL_ATI_pixel_format_float", "EGL_EXT_pixel_format_float"},
    {"WGL_EXT_swap_control", ""},
};

// Accepts `word` only as a whole space-separated token, with a space or the string's edge on both
// sides. Finding "GL_A" in "GL_AB GL_A" skips the match at 0 (followed by 'B') and succeeds at 6.
bool WordIn(const std::string& list, const std::string& word) {
  size_t pos = 0;
  while ((pos = list.find(word, pos)) != std::string::npos) {
    bool startOk = pos == 0 || list[pos - 1] == ' ';
    size_t end = pos + word.size();
    if (startOk && (end == list.size() || list[end] == ' ')) return true;
    pos = end;
  }
  return false;
}

class EGLResolver : public TGLResolver {
 public:
  // EGL's answer alone does not show that the context has the function, so AnswersUnknownNames
  // reports true and the table checks each name's providers during loading.
  GLProc GetProcAddress(const std::string& name) override { return eglGetProcAddress(name.c_str()); }
  // Falls back to the symbol exported by the loaded libOpenGL; null until LoadGLLibraries has
  // succeeded.
  GLProc LibraryProc(const std::string& name) override {
    void* handle = Held().gl;
    return handle ? reinterpret_cast<GLProc>(dlsym(handle, name.c_str())) : nullptr;
  }
  bool AnswersUnknownNames() const override { return true; }
  std::string PlatformExtensions() override {
    EGLDisplay display = eglGetCurrentDisplay();
    // Without a current display there are no platform extensions at all.
    if (display == EGL_NO_DISPLAY) return "";
    const char* egl = eglQueryString(display, EGL_EXTENSIONS);
    std::string eglList = egl ? egl : "";
    std::string list;
    for (const PlatformEquivalent& item : kPlatformEquivalents) {
      // An entry with an empty EGL name is always listed; the others need their EGL extension as a
      // whole word.
      if (*item.egl && !WordIn(eglList, item.egl)) continue;
      if (!list.empty()) list += ' ';
      list += item.name;
    }
    return list;
  }
};

// The table in use (null stands for the stub table) and whether the next load writes the context
// details to the log. LogContextInformation clears the flag and RearmContextInformationLog sets it
// again.
struct ActiveState {
  TGLExtensionsAndEntryPoints* active = nullptr;
  bool logContextInformation = true;
};

ActiveState& Active() {
  static ActiveState state;
  return state;
}

void LogText(TLogLevel level, const std::string& text) { LogLine(level, text); }

// OpenGL's debug messages go to the log at the debug level. OpenGL calls these from inside its own
// C code, so nothing may leave them.
void APIENTRY ARBDebugCallback(GLenum, GLenum, GLuint, GLenum, GLsizei length, const GLchar* message, const void*) {
  // A null message or a length of zero or less logs nothing; the copy takes exactly `length`
  // bytes, so the message need not end in a zero.
  if (length > 0 && message) GuardCallback([&] { LogText(lkDebug, std::string(message, size_t(length))); });
}

void APIENTRY AMDDebugCallback(GLuint, GLenum, GLenum, GLsizei length, const GLchar* message, void*) {
  if (length > 0 && message) GuardCallback([&] { LogText(lkDebug, std::string(message, size_t(length))); });
}

std::string Text(const GLubyte* text) { return text ? reinterpret_cast<const char*>(text) : ""; }

// The versions and extensions that bring each function name, from the published headers.
const std::unordered_multimap<std::string, std::string>& Providers() {
  // Built once on first call from the included list; a function may have several providers, hence
  // the multimap.
  static const std::unordered_multimap<std::string, std::string> providers = {
#define GL_PROVIDER(function, provider) {function, provider},
#include "scene3d/gl_entry_providers.inc"
#undef GL_PROVIDER
  };
  return providers;
}

bool AllDigits(const std::string& text) {
  // Empty text is rejected, so a version part without digits fails.
  if (text.empty()) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

TGLResolver& SystemGLResolver() {
  static EGLResolver resolver;
  return resolver;
}

// --- Libraries ------------------------------------------------------------------------------------

void MaskFloatingPointExceptions() {
  // Turns off the traps for every floating-point exception and restores round-to-nearest, before
  // the libraries load and before the stub table is made.
  fedisableexcept(FE_ALL_EXCEPT);
  std::fesetround(FE_TONEAREST);
}

bool LoadGLLibraries() {
  // With both handles held there is nothing to do; a half-loaded pair is loaded again from
  // scratch.
  if (Held().gl && Held().glu) return true;
  return LoadGLLibrariesFrom("libOpenGL.so.0", "libGLU.so.1");
}

bool LoadGLLibrariesFrom(const std::string& glName, const std::string& gluName) {
  MaskFloatingPointExceptions();
  // Earlier handles are closed first, so reloading does not keep two. RTLD_GLOBAL makes the
  // symbols visible to libraries loaded later.
  FreeGLLibraries();
  Held().gl = dlopen(glName.c_str(), RTLD_NOW | RTLD_GLOBAL);
  Held().glu = dlopen(gluName.c_str(), RTLD_NOW | RTLD_GLOBAL);
  // Each successful open of libGLU is counted, even one undone below because libOpenGL failed.
  if (Held().glu) ++Held().gluLoads;
  if (Held().gl && Held().glu) return true;
  // Both libraries or neither: a partial load is undone.
  FreeGLLibraries();
  return false;
}

void FreeGLLibraries() {
  // GLU is closed before GL, the reverse of loading; each handle is set to null whether or not it
  // was open.
  for (void** handle : {&Held().glu, &Held().gl}) {
    if (*handle) dlclose(*handle);
    *handle = nullptr;
  }
}

void* OpenGLLibraryHandle() { return Held().gl; }
void* GLULibraryHandle() { return Held().glu; }

GLProc GLUProc(const std::string& name) {
  return Held().glu ? reinterpret_cast<GLProc>(dlsym(Held().glu, name.c_str())) : nullptr;
}

bool GLULoadedAnew(uint64_t& seen) {
  // Reports to a caller holding `seen` whether libGLU was loaded since it last asked, loading it
  // first if absent. With seen 0, a first load makes gluLoads 1: true is returned and seen becomes
  // 1, and later calls return false until a reload.
  if (!Held().glu) LoadGLLibraries();
  if (seen == Held().gluLoads) return false;
  seen = Held().gluLoads;
  return true;
}

bool HasMesaResizeBuffers(TGLResolver& resolver) { return resolver.GetProcAddress("glResizeBuffersMESA") != nullptr; }

// --- Version ----------------------------------------------------------------------------------------

void ParseGLVersion(const std::string& text, int& major, int& minor) {
  // Uses the first dot and the runs of digits on either side; any other shape leaves 0.0. "4.6.0
  // NVIDIA" gives 4 and 6, "OpenGL ES 3.2 Mesa" gives 3 and 2, while ".5" and "4." give 0 and 0.
  major = 0;
  minor = 0;
  size_t dot = text.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 >= text.size()) return;
  auto digit = [&](size_t i) { return std::isdigit(static_cast<unsigned char>(text[i])) != 0; };
  if (!digit(dot - 1) || !digit(dot + 1)) return;
  size_t first = dot;
  while (first > 0 && digit(first - 1)) --first;
  size_t last = dot + 1;
  while (last < text.size() && digit(last)) ++last;
  std::string majorText = text.substr(first, dot - first);
  std::string minorText = text.substr(dot + 1, last - dot - 1);
  if (!AllDigits(majorText) || !AllDigits(minorText)) return;
  int a = 0;
  int b = 0;
  auto ra = std::from_chars(majorText.data(), majorText.data() + majorText.size(), a);
  auto rb = std::from_chars(minorText.data(), minorText.data() + minorText.size(), b);
  // from_chars fails on a number too large for int; then both stay 0.
  if (ra.ec != std::errc() || rb.ec != std::errc()) return;
  major = a;
  minor = b;
}

bool VersionAtLeast(int major, int minor, int actualMajor, int actualMinor) {
  // Compares the pairs in order: 3.3 meets 3.0 and 2.1, while 2.1 does not meet 3.0.
  return actualMajor > major || (actualMajor == major && actualMinor >= minor);
}

// --- The table -----------------------------------------------------------------------------------------

void MissingEntryStub() {
  // Every unresolved entry points here, so calling one writes an error line and ends in
  // SilentAbort instead of calling through null.
  LogText(lkError, "Call OpenGL function with undefined entry point");
  SilentAbort();
}

TGLExtensionsAndEntryPoints::TGLExtensionsAndEntryPoints(TGLResolver& resolver) : resolver_(&resolver) {}

bool TGLExtensionsAndEntryPoints::Provided(const std::string& fullName) const {
  // Outside the entry resolution in LoadForCurrentContext every name passes.
  if (!checkProviders_) return true;
  auto [first, last] = Providers().equal_range(fullName);
  for (auto it = first; it != last; ++it) {
    const std::string& provider = it->second;
    constexpr std::string_view kVersion = "GL_VERSION_";
    if (provider.starts_with(kVersion)) {
      // Reads one digit at index 11 and one at 13, past the underscore: "GL_VERSION_3_0" gives 3
      // and 0.
      const int major = provider[kVersion.size()] - '0', minor = provider[kVersion.size() + 2] - '0';
      if (VersionAtLeast(major, minor, major_, minor_)) return true;
    } else if (WordIn(buffer_, provider)) {
      // Any other provider is an extension name, checked against the GL extension list still held
      // in buffer_ while the entries resolve.
      return true;
    }
  }
  return false;
}

GLProc TGLExtensionsAndEntryPoints::Lookup(const std::string& fullName) const {
  return Provided(fullName) ? resolver_->GetProcAddress(fullName) : nullptr;
}

GLProc TGLExtensionsAndEntryPoints::ResolveEntry(const std::string& name) const {
  // Tries glName, then glNameARB, then libOpenGL's own export of glName, then the EXT, NV and ATI
  // variants; the first hit wins, and when none is found the stub is returned.
  const std::string full = "gl" + name;
  if (GLProc p = Lookup(full)) return p;
  if (GLProc p = Lookup(full + "ARB")) return p;
  // The library symbol does not depend on the context, so it is taken only when a version or
  // extension provides the name.
  if (Provided(full))
    if (GLProc p = resolver_->LibraryProc(full)) return p;
  for (const char* suffix : {"EXT", "NV", "ATI"})
    if (GLProc p = Lookup(full + suffix)) return p;
  return &MissingEntryStub;
}

GLProc TGLExtensionsAndEntryPoints::ResolveEntryOrAlternative(const std::string& name, const std::string& altName) const {
  GLProc p = ResolveEntry(name);
  // The alternative is tried only when the first name fell through to the stub.
  return p != &MissingEntryStub ? p : ResolveEntry(altName);
}

GLProc TGLExtensionsAndEntryPoints::ResolveEntryPlain(const std::string& name) const {
  // Only the exact gl name: no suffixes and no library fallback.
  GLProc p = Lookup("gl" + name);
  return p ? p : &MissingEntryStub;
}

bool TGLExtensionsAndEntryPoints::HasExtension(const std::string& name) const {
  size_t pos = buffer_.find(name);
  if (pos == std::string::npos) return false;
  size_t end = pos + name.size();
  return end == buffer_.size() || buffer_[end] == ' ';
}

void TGLExtensionsAndEntryPoints::LoadForCurrentContext(bool basicOnly) {
  LogText(lkNotice, "Getting OpenGL entry points and extension");

  // The window-system functions themselves are called directly (EGL); only their flags stay here.
  buffer_ = resolver_->PlatformExtensions();
// The platform flags are set from the resolver's list before buffer_ is reused for the GL
// extensions.
#define GL_PLATFORM_EXTENSION(field, name) field = HasExtension(name);
#include "scene3d/gl_platform_extension_list.inc"
#undef GL_PLATFORM_EXTENSION

  // These four are resolved first because reading the version and the extensions needs them.
  entries.GetString = ResolveEntry("GetString");
  entries.GetStringi = ResolveEntry("GetStringi");
  entries.GetIntegerv = ResolveEntry("GetIntegerv");
  entries.GetError = ResolveEntry("GetError");

  int& major = major_;
  int& minor = minor_;
  // A version that cannot be parsed leaves 0.0, and then every flag below except GLVersion1_0 is
  // false.
  ParseGLVersion(Text(GetString(GL_VERSION)), major, minor);
  GLVersion1_0 = true;
  GLVersion1_1 = VersionAtLeast(1, 1, major, minor);
  GLVersion1_2 = VersionAtLeast(1, 2, major, minor);
  GLVersion1_3 = VersionAtLeast(1, 3, major, minor);
  GLVersion1_4 = VersionAtLeast(1, 4, major, minor);
  GLVersion1_5 = VersionAtLeast(1, 5, major, minor);
  GLVersion2_0 = VersionAtLeast(2, 0, major, minor);
  GLVersion2_1 = VersionAtLeast(2, 1, major, minor);
  GLVersion3_0 = VersionAtLeast(3, 0, major, minor);
  GLVersion3_1 = VersionAtLeast(3, 1, major, minor);
  GLVersion3_2 = VersionAtLeast(3, 2, major, minor);
  GLVersion3_3 = VersionAtLeast(3, 3, major, minor);
  GLVersion4_0 = VersionAtLeast(4, 0, major, minor);
  GLVersion4_1 = VersionAtLeast(4, 1, major, minor);

  // Logged only while the flag is set; LogContextInformation clears it, so later loads stay quiet
  // until it is rearmed.
  if (Active().logContextInformation) LogContextInformation();

  // With basicOnly, the extension flags and the remaining entries are not set by this call.
  if (basicOnly) {
    initialised_ = true;
    return;
  }

  // From 3.0 on, the names are read one by one through glGetStringi and joined, each followed by a
  // space.
  if (GLVersion3_0) {
    GLint count = 0;
    GetIntegerv(GL_NUM_EXTENSIONS, &count);
    buffer_.clear();
    for (GLint i = 0; i < count; ++i) buffer_ += Text(GetStringi(GL_EXTENSIONS, GLuint(i))) + ' ';
  } else {
    buffer_ = Text(GetString(GL_EXTENSIONS));
  }
#define GL_EXTENSION(field, name) field = HasExtension(name);
#include "scene3d/gl_extension_list.inc"
#undef GL_EXTENSION

  // Provider checks are on only while the entries below resolve, and only for a resolver that
  // answers unknown names.
  checkProviders_ = resolver_->AnswersUnknownNames();
#define GL_ENTRY(name) entries.name = ResolveEntry(#name);
#define GL_ENTRY_OR_ALTERNATIVE(name, alternative) entries.name = ResolveEntryOrAlternative(#name, #alternative);
#define GL_ENTRY_PLAIN(name) entries.name = ResolveEntryPlain(#name);
#include "scene3d/gl_entry_list.inc"
#undef GL_ENTRY
#undef GL_ENTRY_OR_ALTERNATIVE
#undef GL_ENTRY_PLAIN
  // From here on, Provided accepts every name.
  checkProviders_ = false;

  // ConnectDebugOutput clears debug_ when the context offers neither debug extension.
  if (debug_) ConnectDebugOutput();

  // The extension text is not needed once the flags are set.
  buffer_.clear();
  initialised_ = true;
}

void TGLExtensionsAndEntryPoints::LogContextInformation() {
  LogText(lkNotice, "");
  LogText(lkInfo, "OpenGL rendering context information:");
  LogText(lkInfo, "Renderer     : " + Text(GetString(GL_RENDERER)));
  LogText(lkInfo, "Vendor       : " + Text(GetString(GL_VENDOR)));
  LogText(lkInfo, "Version      : " + Text(GetString(GL_VERSION)));
  // The GLSL version needs GL 2.0; an older context logs a warning instead.
  if (GLVersion2_0)
    LogText(lkInfo, "GLSL version : " + Text(GetString(GL_SHADING_LANGUAGE_VERSION)));
  else
    LogText(lkWarning, "GLSL version : not supported");
  LogText(lkNotice, "");
  Active().logContextInformation = false;
}

// A debug context is not needed for OpenGL to report through the callback, but GL_DEBUG_OUTPUT
// must be on: without it a plain context sends nothing and errors would go unlogged.
void TGLExtensionsAndEntryPoints::ConnectDebugOutput() {
  // The ARB extension is preferred over AMDX; with neither, debug_ is cleared, so ResetToStubs and
  // ReportGLErrors treat the context as having no debug output.
  if (ARB_debug_output) {
    DebugMessageCallback(&ARBDebugCallback, nullptr);
    // Enables messages of every source, type and severity.
    DebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_TRUE);
    Enable(GL_DEBUG_OUTPUT);
    debugOutputConnected_ = true;
  } else if (AMDX_debug_output) {
    DebugMessageCallbackAMDX(&AMDDebugCallback, nullptr);
    DebugMessageEnableAMDX(0, 0, 0, nullptr, GL_TRUE);
  } else {
    debug_ = false;
  }
}

void TGLExtensionsAndEntryPoints::DisconnectDebugOutput() {
  if (ARB_debug_output) {
    // GL_DEBUG_OUTPUT is switched off only when ConnectDebugOutput switched it on.
    if (debugOutputConnected_) Disable(GL_DEBUG_OUTPUT);
    DebugMessageCallback(nullptr, nullptr);
    DebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_FALSE);
  } else if (AMDX_debug_output) {
    DebugMessageCallbackAMDX(nullptr, nullptr);
    DebugMessageEnableAMDX(0, 0, 0, nullptr, GL_FALSE);
  }
  debugOutputConnected_ = false;
}

void TGLExtensionsAndEntryPoints::ResetToStubs() {
  if (debug_) {
    // Disconnecting needs the old entries; a context that is already gone makes them abort, and
    // resetting must still finish.
    CatchSilentAbort([&] { DisconnectDebugOutput(); });
  }
  // Cleared even when disconnecting aborted.
  debugOutputConnected_ = false;
  GLVersion1_0 = GLVersion1_1 = GLVersion1_2 = GLVersion1_3 = GLVersion1_4 = GLVersion1_5 = false;
  GLVersion2_0 = GLVersion2_1 = GLVersion3_0 = GLVersion3_1 = GLVersion3_2 = GLVersion3_3 = false;
  GLVersion4_0 = GLVersion4_1 = false;
#define GL_EXTENSION(field, name) field = false;
#include "scene3d/gl_extension_list.inc"
#undef GL_EXTENSION
#define GL_PLATFORM_EXTENSION(field, name) field = false;
#include "scene3d/gl_platform_extension_list.inc"
#undef GL_PLATFORM_EXTENSION
  entries = Entries{};
  initialised_ = false;
}

void TGLExtensionsAndEntryPoints::ReportGLErrors() {
  // Nothing is asked of a table that has not been loaded.
  if (!initialised_) return;
  GLenum error = GL_NO_ERROR;
  try {
    // An exception from GetError is logged as such and ends the check.
    error = GetError();
  } catch (...) {
    LogText(lkError, "OpenGL error - Exception in glGetError");
    return;
  }
  if (error == GL_NO_ERROR) return;
  try {
    // Reads up to seven more errors and drops them; only the first one is reported.
    for (int i = 0; i < 7 && GetError() != GL_NO_ERROR; ++i) {
    }
  } catch (...) {
    // The drain ends quietly; the first error is still reported.
  }
  // With the ARB callback connected, the error is left to the debug messages and not logged here
  // as well.
  if (debug_ && ARB_debug_output && debugOutputConnected_) return;
  const char* text = nullptr;
  switch (error) {
    case GL_INVALID_ENUM: text = "Invalid enum"; break;
    case GL_INVALID_VALUE: text = "Invalid value"; break;
    case GL_INVALID_OPERATION: text = "Invalid Operation"; break;
    case GL_OUT_OF_MEMORY: text = "Out of memory"; break;
    // Other codes, such as a stack overflow, are not logged.
    default: return;
  }
  LogText(lkError, std::string("OpenGL error - ") + text);
}

void TGLExtensionsAndEntryPoints::DrainGLErrors() {
  // Nothing to drain from the stub, and calling it would log.
  if (entries.GetError == &MissingEntryStub) return;
  // At most seven reads, so a context that keeps reporting errors cannot hold the loop.
  for (int i = 0; i < 7 && GetError() != GL_NO_ERROR; ++i) {
  }
}

int GLEntryCount() {
  // Expands each line of the entry list to an increment, so the count follows the same include
  // that fills the table.
  int count = 0;
#define GL_ENTRY(name) ++count;
#define GL_ENTRY_OR_ALTERNATIVE(name, alternative) ++count;
#define GL_ENTRY_PLAIN(name) ++count;
#include "scene3d/gl_entry_list.inc"
#undef GL_ENTRY
#undef GL_ENTRY_OR_ALTERNATIVE
#undef GL_ENTRY_PLAIN
  return count;
}

int GLExtensionCount() {
  int count = 0;
#define GL_EXTENSION(field, name) ++count;
#include "scene3d/gl_extension_list.inc"
#undef GL_EXTENSION
  return count;
}

int GLPlatformExtensionCount() {
  int count = 0;
#define GL_PLATFORM_EXTENSION(field, name) ++count;
#include "scene3d/gl_platform_extension_list.inc"
#undef GL_PLATFORM_EXTENSION
  return count;
}

// --- The active table -------------------------------------------------------------------------------

TGLExtensionsAndEntryPoints& StubGLTable() {
  // Made once and never deleted, so it can still be used while statics are destroyed;
  // floating-point traps are masked before it is built.
  static TGLExtensionsAndEntryPoints* stub = [] {
    MaskFloatingPointExceptions();
    return new TGLExtensionsAndEntryPoints();
  }();
  return *stub;
}

// Callers always get a table: the stub stands in when none is active.
TGLExtensionsAndEntryPoints& ActiveGLTable() { return Active().active ? *Active().active : StubGLTable(); }

TGLExtensionsAndEntryPoints* ActiveGLTableOrNull() { return Active().active; }

// Setting the stub stores null, so ActiveGLTableOrNull reports no table for it.
void SetActiveGLTable(TGLExtensionsAndEntryPoints* table) { Active().active = table == &StubGLTable() ? nullptr : table; }

void RearmContextInformationLog() { Active().logContextInformation = true; }

// --- What the current context can hold ------------------------------------------------------------

std::optional<TextureSupportFlags> ActiveTextureSupport() {
  const TGLExtensionsAndEntryPoints* gl = ActiveGLTableOrNull();
  // Without an active table the answer is nullopt, not the stub's flags.
  if (!gl) return std::nullopt;
  TextureSupportFlags flags;
#define COPY_FLAG(name) flags.name = gl->name;
  COPY_FLAG(GLVersion1_1) COPY_FLAG(GLVersion3_1) COPY_FLAG(ARB_depth_texture)
  COPY_FLAG(EXT_texture_compression_s3tc) COPY_FLAG(NV_texture_shader) COPY_FLAG(NV_texture_shader3)
  COPY_FLAG(NV_float_buffer) COPY_FLAG(ATI_texture_float) COPY_FLAG(EXT_packed_depth_stencil)
  COPY_FLAG(NV_depth_buffer_float) COPY_FLAG(EXT_texture_sRGB) COPY_FLAG(EXT_texture_shared_exponent)
  COPY_FLAG(EXT_packed_float) COPY_FLAG(EXT_texture_compression_latc) COPY_FLAG(ATI_texture_compression_3dc)
  COPY_FLAG(EXT_texture_integer) COPY_FLAG(ARB_texture_rg) COPY_FLAG(ARB_texture_compression_rgtc)
  COPY_FLAG(EXT_texture_object) COPY_FLAG(EXT_texture3D) COPY_FLAG(ARB_texture_rectangle)
  COPY_FLAG(ARB_texture_cube_map) COPY_FLAG(EXT_texture_array) COPY_FLAG(ARB_texture_buffer_object)
  COPY_FLAG(ARB_texture_cube_map_array) COPY_FLAG(ARB_texture_multisample)
#undef COPY_FLAG
  return flags;
}

namespace {

// The library's start tells the texture formats where the current context's flags are; its end takes
// that back, unless someone else has put a query of their own in place since.
struct TextureSupportRegistration {
  TextureSupportRegistration() { SetTextureSupportQuery(&ActiveTextureSupport); }
  ~TextureSupportRegistration() {
    TextureSupportQuery current = SetTextureSupportQuery(nullptr);
    // SetTextureSupportQuery returns the query it replaced; a query other than this file's is put
    // back.
    if (current != &ActiveTextureSupport) SetTextureSupportQuery(current);
  }
};
const TextureSupportRegistration kTextureSupportRegistration;

}  // namespace

}  // namespace scene3d
