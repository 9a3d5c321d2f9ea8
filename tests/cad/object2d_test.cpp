/*
 * Checks the behaviour that every 2D object shares from its base. It covers how a current
 * transform composes onto the model transform, how ApplyTransform and saving bake it in, and how
 * ResetTransform undoes it. It also covers visibility against a window and the order in which the
 * base pick protocol answers. Picking handlers are shared by reference count, and an object whose
 * handler outlives the library keeps working.
 */
#include "cad/object2d.h"

#include <numbers>

#include "cad/primitives2d.h"
#include "entity_test_support.h"

namespace cad {
namespace {

class Object2DTest : public EntitiesTest {};

// Compares all nine entries within an absolute 1e-12, because a composed rotation carries rounding
// that exact equality would reject.
bool SameTransform(const TTransform2D& a, const TTransform2D& b) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (std::abs(a.M[i][j] - b.M[i][j]) > 1e-12) return false;
  return true;
}

TEST_F(Object2DTest, TransformsComposeBakeAndReset) {
  TLine2D line(1, Point2D(0, 0), Point2D(10, 0));
  int changes = 0;
  // Counts OnChange calls: each of the two SetTransform calls below must fire once, including the
  // one that clears the transform.
  line.OnChange = [&](TGraphicObject&) { ++changes; };

  line.SetTransform(Translate2D(5, 5));
  EXPECT_TRUE(line.HasTransform());
  // Translate(5,5) moves (0,0)-(10,0) to (5,5)-(15,5), a box of zero height.
  EXPECT_EQ(line.Extents(), Rect2D(5, 5, 15, 5)) << "the extents follow the current transform";
  line.SetTransform(IdentityTransform2D);
  EXPECT_FALSE(line.HasTransform()) << "an exact identity drops the current transform";
  EXPECT_EQ(changes, 2);

  // Transform composes onto the current transform: T1 then T2.
  const TTransform2D t1 = Rotate2D(0.5), t2 = Translate2D(3, -1);
  line.SetModelTransform(Scale2D(2, 2));
  line.Transform(t1);
  line.Transform(t2);
  // Each Transform appends on the right, so the scale acts first, then T1, then T2.
  EXPECT_TRUE(SameTransform(line.GetModelTransform(),
                            MultiplyTransform2D(Scale2D(2, 2), MultiplyTransform2D(t1, t2))));
  // ApplyTransform makes model x T1 x T2 the model transform; a later SetTransform replaces only
  // the new current transform.
  line.ApplyTransform();
  EXPECT_TRUE(line.HasTransform());
  line.SetTransform(Translate2D(1, 1));
  EXPECT_TRUE(SameTransform(line.GetModelTransform(),
                            MultiplyTransform2D(MultiplyTransform2D(Scale2D(2, 2), MultiplyTransform2D(t1, t2)),
                                                Translate2D(1, 1))));
  const TPoint2D p = Point2D(4, 7);
  // Mapping p out with the model transform and back with ToObjectPoint must return p, so
  // ToObjectPoint inverts the whole model transform.
  const TPoint2D back = line.ToObjectPoint(TransformPoint2D(p, line.GetModelTransform()));
  EXPECT_NEAR(back.X, 4, 1e-12);
  EXPECT_NEAR(back.Y, 7, 1e-12);
  // Turned upright, then scaled X 0 and moved: drawn on x = 3, where a point is taken to its foot.
  line.SetModelTransform(MultiplyTransform2D(MultiplyTransform2D(Rotate2D(std::numbers::pi / 2), Scale2D(0, 1)), Translate2D(3, 0)));
  // Rotating by pi/2 puts the line on x = 0 for y 0..10, the zero X scale keeps it there, and the
  // translation moves it to x = 3. The transform is singular, yet (-8,5) comes back as a point
  // drawn at (3,5).
  const TPoint2D foot = TransformPoint2D(line.ToObjectPoint(Point2D(-8, 5)), line.GetModelTransform());
  EXPECT_NEAR(foot.X, 3, 1e-12);
  EXPECT_NEAR(foot.Y, 5, 1e-12);

  // Saving bakes the current transform into the model transform: the object is changed.
  const TTransform2D total = line.GetModelTransform();
  platform::ByteWriter w;
  line.SaveToStream(w);
  // Had saving left a current transform in place, this identity would replace it and the model
  // transform would differ from total.
  line.SetTransform(IdentityTransform2D);
  EXPECT_TRUE(SameTransform(line.GetModelTransform(), total));

  line.ResetTransform();
  EXPECT_FALSE(line.HasTransform());
  // ResetTransform also drops the baked part, so the extents are the bare (0,0)-(10,0).
  EXPECT_EQ(line.Extents(), Rect2D(0, 0, 10, 0));
}

TEST_F(Object2DTest, VisibilityAgainstTheWindow) {
  TLine2D line(1, Point2D(0, 0), Point2D(10, 10));
  EXPECT_TRUE(line.IsVisible(Rect2D(5, 5, 20, 20), 0));
  EXPECT_TRUE(line.IsVisible(Rect2D(10, 10, 20, 20), 0)) << "touching counts";
  // The window starts at x 11, one unit right of the box (0,0)-(10,10); the next window ends at y
  // -1, below it.
  EXPECT_FALSE(line.IsVisible(Rect2D(11, 0, 20, 20), 0));
  EXPECT_FALSE(line.IsVisible(Rect2D(0, -5, 10, -1), 0));
  line.Visible = false;
  EXPECT_FALSE(line.IsVisible(Rect2D(5, 5, 20, 20), 0));
}

TEST_F(Object2DTest, PickProtocolOfTheBase) {
  TLine2D line(1, Point2D(0, 0), Point2D(10, 10));
  double d = 0;
  // (10.2,9.9) is 0.224 from the end (10,10), within the 0.5 aperture, so the answer is that end's
  // index 1.
  EXPECT_EQ(line.PickTest(Point2D(10.2, 9.9), 0.5, d), 1) << "the control point beats the box";
  EXPECT_NEAR(d, std::hypot(0.2, 0.1), 1e-12);
  EXPECT_EQ(line.PickTest(Point2D(5, 5), 0.5, d), PICK_ONOBJECT);
  // (8,2) is about 4.2 from the line, so only the box holds it; the distance reported is then the
  // aperture itself.
  EXPECT_EQ(line.PickTest(Point2D(8, 2), 0.5, d), PICK_INBBOX) << "inside the box, away from the line";
  EXPECT_EQ(d, 0.5);
  // (10.4,-0.4) lies outside (0,0)-(10,10) but within 0.5 of it on both axes.
  EXPECT_EQ(line.PickTest(Point2D(10.4, -0.4), 0.5, d), PICK_INBBOX) << "the box is grown by the aperture";
  EXPECT_EQ(line.PickTest(Point2D(11, 5), 0.5, d), PICK_NOOBJECT);
  EXPECT_EQ(d, kNoDistance);
  line.Enabled = false;
  EXPECT_EQ(line.PickTest(Point2D(5, 5), 0.5, d), PICK_NOOBJECT) << "a disabled object is never picked";
  EXPECT_EQ(line.PickTest(Point2D(0, 0), 0.5, d), PICK_NOOBJECT);
}

// A handler made for one object, counting its own destruction.
class CountingHandler : public TObject2DHandler {
 public:
  CountingHandler(TObject2D* object, int& freed) : TObject2DHandler(object), freed_(freed) {}
  ~CountingHandler() override { ++freed_; }
  // Always answers 7 at distance 0.25, so the test can tell the handler's answer from the base's.
  int PickTest(TObject2D&, const TPoint2D&, double& distance, double) override {
    distance = 0.25;
    return 7;
  }

 private:
  // Refers to the test's counter, which must outlive the handler.
  int& freed_;
};

TEST_F(Object2DTest, HandlersAreSharedByReferenceCount) {
  TPrimitive2DHandler* shared = KQSysPrimitiveHandler();
  ASSERT_NE(shared, nullptr);
  // The library holds references of its own, so counts are checked relative to base.
  const int base = shared->RefCount();
  {
    TLine2D a(1, Point2D(0, 0), Point2D(1, 1));
    TPunto2D b(2, Point2D(3, 3));
    EXPECT_EQ(a.Handler(), shared);
    // Each new object takes one reference on the shared handler.
    EXPECT_EQ(shared->RefCount(), base + 2);
    a.SetHandler(shared);
    EXPECT_EQ(shared->RefCount(), base + 2) << "setting the same handler keeps the count";

    int freed = 0;
    auto* own = new CountingHandler(&a, freed);
    a.SetHandler(own);
    own->Release();  // the creator's reference: now only the line holds it
    EXPECT_EQ(shared->RefCount(), base + 1);
    double d;
    EXPECT_EQ(a.PickTest(Point2D(0.5, 0.9), 0.1, d), 7) << "the handler's code beats the box";
    EXPECT_EQ(d, 0.25);
    // Assign makes b drop the shared handler and take the line's: own goes to 2, shared back to
    // base.
    b.Assign(a);
    EXPECT_EQ(own->RefCount(), 2) << "an assigned object takes the source's handler";
    EXPECT_EQ(shared->RefCount(), base);
    b.SetHandler(nullptr);
    a.SetHandler(nullptr);
    EXPECT_EQ(freed, 1) << "the last reference frees the handler";
  }
  EXPECT_EQ(shared->RefCount(), base);
  // Ending the library lets go of its reference; objects still holding the handler keep it alive.
  TLine2D survivor(3, Point2D(0, 0), Point2D(1, 0));
  KQSysEndEntities();
  EXPECT_EQ(KQSysPrimitiveHandler(), nullptr);
  // After the library lets go, the survivor is the only holder, and its pick still finds the end
  // (1,0) as control point 1.
  EXPECT_EQ(survivor.Handler()->RefCount(), 1);
  double d;
  EXPECT_EQ(survivor.PickTest(Point2D(1, 0), 0.1, d), 1);
}

}  // namespace
}  // namespace cad
