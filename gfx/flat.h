#pragma once
// Private to gfx/: the call patterns every drawing-object method follows.
#include "gfx/object.h"

#include <utility>

namespace gfx::detail {

using namespace Gdiplus::DllExports;

// Keeps the status of a flat call; true when it is Ok.
inline bool Record(gp::Status s) {
    lastGdiplusStatus = s;
    return s == gp::Ok;
}

// Getter pattern: fn(args..., &value) with a zeroed value; 0 on failure.
template <class T, class F, class... A>
T Get(F fn, A... args) {
    T value{};
    Record(fn(args..., &value));
    return value;
}

template <class F, class... A>
bool GetBool(F fn, A... args) {
    return Get<BOOL>(fn, args...) != FALSE;
}

// Create pattern: whatever the creator leaves in its out-parameter goes to `target`, which
// first lets go of the object it held (so a re-create cannot leak it).
template <class T, class Target, class F, class... A>
bool CreateInto(Target& target, F fn, A... args) {
    target.SetHandle(nullptr);
    T* out = nullptr;
    bool ok = Record(fn(args..., &out));
    target.SetHandle(out);
    return ok;
}

// Delete pattern: false without a call when empty.
template <class Self, class F>
bool DeleteWith(Self& self, void*& handle, F fn) {
    if (handle == nullptr) return false;
    bool ok = Record(fn(self.Native()));
    handle = nullptr;
    return ok;
}

template <class T>
T* HandleOf(const GfxObject* o) {
    return o ? static_cast<T*>(o->GetHandle()) : nullptr;
}

template <class T>
T* HandleOf(const GfxObject& o) {
    return static_cast<T*>(o.GetHandle());
}

inline int Count(std::size_t n) { return static_cast<int>(n); }

// Scale or rotate about a point as three calls; the status is the last call's.
template <class Translate, class Middle>
bool AboutPoint(gp::PointF c, gp::MatrixOrder order, Translate translate, Middle middle) {
    if (order == gp::MatrixOrderAppend) {
        Record(translate(-c.X, -c.Y, order));
        Record(middle(order));
        return Record(translate(c.X, c.Y, order));
    }
    Record(translate(c.X, c.Y, order));
    Record(middle(order));
    return Record(translate(-c.X, -c.Y, order));
}

}  // namespace gfx::detail
