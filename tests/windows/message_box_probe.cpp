// Test helper: waits for a message box with the given caption, reports what it shows and
// presses OK, as a user would. Works against any process, so the tool runs unmodified.
//   message_box_probe [CAPTION [TIMEOUT_MS]]        (defaults: Baleworth, 20000)
// stdout: "icon: error|information|warning|question|none", the box's and its OK button's
//         screen rectangles ("box: LEFT TOP RIGHT BOTTOM", "ok: ..."), the screen's size
//         ("screen: WIDTH HEIGHT"), a line "text:", then the message text exactly as shown.
//         Diagnostics go to stderr.
// exit code: 0 shown and closed, 1 no such box in time, 2 it would not close.
//
// The icon is told by its pixels: the box's icon control is captured from the screen and
// compared with each standard icon drawn here the same way. Icon handles cannot be compared,
// as every process loads its own copies.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

struct Controls {
  HWND icon = nullptr;
  HWND text = nullptr;
  HWND ok = nullptr;
};

std::string ClassOf(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

std::string TextOf(HWND window) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length)) return {};
  std::string text(length + 1, '\0');
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                           2000, &copied)) {
    return {};
  }
  text.resize(copied);
  return text;
}

struct Search {
  const char* caption;
  HWND found;
};

BOOL CALLBACK MatchCaption(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<Search*>(context);
  char caption[256] = {};
  GetWindowTextA(window, caption, sizeof caption);
  if (IsWindowVisible(window) && std::string(caption) == search->caption) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK SortControl(HWND child, LPARAM context) {
  auto* controls = reinterpret_cast<Controls*>(context);
  const std::string kind = ClassOf(child);
  if (kind == "Static") {
    const LONG style = GetWindowLongA(child, GWL_STYLE);
    if ((style & SS_TYPEMASK) == SS_ICON) {
      controls->icon = child;
    } else if (controls->text == nullptr || TextOf(child).size() > TextOf(controls->text).size()) {
      // Systems differ in the text control's id; the message is the longest static text.
      controls->text = child;
    }
  } else if (kind == "Button" && GetDlgCtrlID(child) == IDOK) {
    controls->ok = child;
  }
  return TRUE;
}

using Pixels = std::vector<COLORREF>;

class MemoryCanvas {
 public:
  MemoryCanvas(int width, int height) : width_(width), height_(height) {
    screen_ = GetDC(nullptr);
    dc_ = CreateCompatibleDC(screen_);
    bitmap_ = CreateCompatibleBitmap(screen_, width, height);
    previous_ = SelectObject(dc_, bitmap_);
  }
  ~MemoryCanvas() {
    SelectObject(dc_, previous_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
    ReleaseDC(nullptr, screen_);
  }
  MemoryCanvas(const MemoryCanvas&) = delete;
  MemoryCanvas& operator=(const MemoryCanvas&) = delete;

  HDC dc() const { return dc_; }
  HDC screen() const { return screen_; }
  Pixels Read() const {
    Pixels pixels;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) pixels.push_back(GetPixel(dc_, x, y));
    return pixels;
  }

 private:
  int width_;
  int height_;
  HDC screen_;
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ previous_;
};

Pixels CaptureFromScreen(const RECT& area) {
  MemoryCanvas canvas(area.right - area.left, area.bottom - area.top);
  BitBlt(canvas.dc(), 0, 0, area.right - area.left, area.bottom - area.top, canvas.screen(), area.left, area.top,
         SRCCOPY);
  return canvas.Read();
}

// Draws the icon as a static icon control does: stretched over the control, on its background.
Pixels Render(HICON icon, int width, int height, COLORREF background) {
  MemoryCanvas canvas(width, height);
  const HBRUSH brush = CreateSolidBrush(background);
  const RECT all{0, 0, width, height};
  FillRect(canvas.dc(), &all, brush);
  DeleteObject(brush);
  DrawIconEx(canvas.dc(), 0, 0, icon, width, height, 0, nullptr, DI_NORMAL);
  return canvas.Read();
}

double Distance(const Pixels& a, const Pixels& b) {
  double sum = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    sum += std::abs(GetRValue(a[i]) - GetRValue(b[i])) + std::abs(GetGValue(a[i]) - GetGValue(b[i])) +
           std::abs(GetBValue(a[i]) - GetBValue(b[i]));
  }
  return a.empty() ? std::numeric_limits<double>::max() : sum / static_cast<double>(a.size());
}

struct Verdict {
  const char* name = "none";
  double distance = std::numeric_limits<double>::max();
};

Verdict ClassifyIcon(HWND iconControl) {
  Verdict verdict;
  if (iconControl == nullptr || !IsWindowVisible(iconControl)) return verdict;
  RECT area;
  GetWindowRect(iconControl, &area);
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  if (width <= 0 || height <= 0) return verdict;
  const Pixels shown = CaptureFromScreen(area);
  const struct {
    const char* name;
    LPCSTR id;
  } candidates[] = {
      {"error", IDI_HAND}, {"information", IDI_ASTERISK}, {"warning", IDI_EXCLAMATION}, {"question", IDI_QUESTION}};
  for (const auto& candidate : candidates) {
    const double distance = Distance(shown, Render(LoadIconA(nullptr, candidate.id), width, height, shown.front()));
    std::fprintf(stderr, "probe: %s icon differs by %.1f per pixel\n", candidate.name, distance);
    if (distance < verdict.distance) verdict = {candidate.name, distance};
  }
  // Far from every standard icon: the box shows something else, or nothing has been drawn yet.
  if (verdict.distance > 40) verdict.name = "none";
  return verdict;
}

}  // namespace

int main(int argc, char** argv) {
  _setmode(_fileno(stdout), _O_BINARY);
  const char* caption = argc > 1 ? argv[1] : "Baleworth";
  const DWORD timeoutMs = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 20000;
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;

  Search search{caption, nullptr};
  Controls controls;
  while (GetTickCount64() < deadline) {
    search.found = nullptr;
    EnumWindows(MatchCaption, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) {
      controls = {};
      EnumChildWindows(search.found, SortControl, reinterpret_cast<LPARAM>(&controls));
      if (controls.ok != nullptr) break;
    }
    Sleep(50);
  }
  if (search.found == nullptr || controls.ok == nullptr) {
    std::fprintf(stderr, "probe: no message box captioned \"%s\" within %lu ms\n", caption,
                 static_cast<unsigned long>(timeoutMs));
    return 1;
  }

  // The box may still be painting: look until a standard icon is recognised, for a while.
  Verdict icon;
  const ULONGLONG paintDeadline = GetTickCount64() + 5000;
  do {
    Sleep(100);
    icon = ClassifyIcon(controls.icon);
  } while (std::string(icon.name) == "none" && controls.icon != nullptr && GetTickCount64() < paintDeadline);

  const std::string text = controls.text != nullptr ? TextOf(controls.text) : std::string();
  RECT box{};
  RECT ok{};
  GetWindowRect(search.found, &box);
  GetWindowRect(controls.ok, &ok);
  std::printf("icon: %s\nbox: %ld %ld %ld %ld\nok: %ld %ld %ld %ld\nscreen: %d %d\ntext:\n%s", icon.name, box.left,
              box.top, box.right, box.bottom, ok.left, ok.top, ok.right, ok.bottom, GetSystemMetrics(SM_CXSCREEN),
              GetSystemMetrics(SM_CYSCREEN), text.c_str());
  std::fflush(stdout);

  PostMessageA(search.found, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(controls.ok));
  const ULONGLONG closeDeadline = GetTickCount64() + 5000;
  while (IsWindow(search.found) && GetTickCount64() < closeDeadline) Sleep(50);
  if (IsWindow(search.found)) {
    std::fprintf(stderr, "probe: the message box did not close on OK\n");
    return 2;
  }
  return 0;
}
