/*
 * Checks that a change of page starts a flight between widgets with equal tags, both on a push and
 * on a pop, and that pages without a common tag start none. The first page is pushed before the
 * controller is made, so the flights seen belong to the changes after it. Flights end on the event
 * loop, so the tests wait for the landing before they read the end place.
 */
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "app_fixture.h"
#include "widgets/shell/page_stack.h"
#include "widgets/shell/shared_element.h"

using namespace fixture;
using namespace widgets;

namespace {

// A page with a fixed-place child carrying the tag.
QWidget *pageWith(const QString &tag, QRect place) {
  auto *page = new QWidget;
  // The label belongs to the page, so whoever deletes the page frees both.
  auto *element = new QLabel(QStringLiteral("board"), page);
  element->setGeometry(place);
  setSharedElementTag(element, tag);
  return page;
}

}  // namespace

TEST(SharedElement, APictureFliesBetweenTheTaggedWidgetsOfTwoPages) {
  ensureWidgetApplication();
  PageStack stack;
  stack.resize(800, 600);
  stack.show();
  stack.push(pageWith(QStringLiteral("slide_grid_1"), QRect(10, 20, 100, 100)), "slides");
  SharedElementController controller(&stack, std::chrono::milliseconds(60));
  QSignalSpy landed(&controller, &SharedElementController::landed);

  stack.push(pageWith(QStringLiteral("slide_grid_1"), QRect(200, 150, 400, 400)), "game");
  // The start place is known as soon as push returns; the end place is read after the landing.
  ASSERT_TRUE(controller.lastFlight().has_value());
  EXPECT_EQ(controller.lastFlight()->tag, QStringLiteral("slide_grid_1"));
  EXPECT_EQ(controller.lastFlight()->from, QRect(10, 20, 100, 100));
  EXPECT_TRUE(controller.flying());
  EXPECT_TRUE(waitUntil([&] { return landed.count() == 1; }, 60000));
  EXPECT_EQ(controller.lastFlight()->to, QRect(200, 150, 400, 400));
  // The controller may still report a flight when the signal is counted, so its end is waited for
  // separately.
  EXPECT_TRUE(waitUntil([&] { return !controller.flying(); }, 60000));

  // Back down: the game's board flies to the slide.
  stack.pop();
  EXPECT_EQ(controller.lastFlight()->from, QRect(200, 150, 400, 400));
  // The spy keeps counting from the first flight, so the second landing makes 2.
  EXPECT_TRUE(waitUntil([&] { return landed.count() == 2; }, 60000));
  EXPECT_EQ(controller.lastFlight()->to, QRect(10, 20, 100, 100));
}

TEST(SharedElement, PagesWithoutACommonTagChangeWithoutAFlight) {
  ensureWidgetApplication();
  PageStack stack;
  stack.resize(800, 600);
  stack.show();
  stack.push(pageWith(QStringLiteral("slide_grid_1"), QRect(0, 0, 50, 50)), "slides");
  SharedElementController controller(&stack);
  // Both labels have the same place, so the tag alone differs; the next page has no tagged child
  // at all.
  stack.push(pageWith(QStringLiteral("slide_grid_2"), QRect(0, 0, 50, 50)), "game");
  stack.push(new QWidget, "plain");
  EXPECT_FALSE(controller.lastFlight().has_value());
  EXPECT_FALSE(controller.flying());
}
