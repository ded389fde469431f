#pragma once
// A bevel has no window of its own: the panel or form it lies on draws its
// etched line as part of that container's background. A bevel is pure
// decoration that no user, test or screen reader reaches, and every child
// window adds to the start-up (it is made, shown, and given a device context
// of its own to paint).

#include "widgets/win32/control_window.h"

namespace quillmend::widgets::win32 {

class BevelPeer : public ControlPeer {
 public:
  // container: the window of the bevel's parent control.
  BevelPeer(TBevel& bevel, const ControlWindow& container);
  ~BevelPeer() override;
  BevelPeer(const BevelPeer&) = delete;
  BevelPeer& operator=(const BevelPeer&) = delete;

  // Draws the container again where the line was and where it is now.
  void Changed(TControl& control, Change what) override;
  // A lowered line, shadow above highlight, along the edge of the bevel's
  // shape; drawn on the container's background, in its client coordinates.
  void Paint(HDC dc) const;

 private:
  RECT Area() const;

  TBevel& bevel_;
  const ControlWindow& container_;
  RECT drawnAt_;  // the area the container last drew the bevel in
};

}  // namespace quillmend::widgets::win32
