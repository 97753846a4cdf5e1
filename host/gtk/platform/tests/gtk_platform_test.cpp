// The GTK dialogs and opener as the services drive them: asked from a worker
// thread, built and answered on the event-loop thread. Runs under Xvfb.
#include "gtk/platform/gio_opener.hpp"
#include "gtk/platform/gtk_dialogs.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "gtk/event_loop_dispatch.hpp"

namespace quillane::gtk {
namespace {

using Picked = std::optional<std::vector<std::filesystem::path>>;

// Fixture for the dialog tests. Each test asks for a dialog from a std::async worker while the
// test thread pumps the default GLib main context, standing in for the event-loop thread that
// builds and answers the chooser.
class GtkDialogsTest : public ::testing::Test {
 protected:
  // gtk_init_check returns false when there is no display, so the whole suite fails with "no
  // display" instead of crashing in its first GTK call.
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display"; }

  // Runs the event loop until the condition holds (the chooser loads its folder in the background).
  template <typename Condition>
  bool run_until(Condition condition) {
    // The twenty-second limit bounds the wait, and a false result lets the caller report the
    // failure instead of hanging.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > until) return false;
      // FALSE makes the iteration return at once when nothing is ready, and the short sleep keeps
      // the loop from spinning while the chooser works in the background.
      g_main_context_iteration(nullptr, FALSE);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  // Takes a string that GTK allocated, frees it, and turns null into an empty path, so comparing
  // it with a real folder simply fails.
  static std::filesystem::path owned_path(gchar* text) {
    std::filesystem::path path(text ? text : "");
    g_free(text);
    return path;
  }

  // Runs the event loop until a file chooser is showing.
  GtkFileChooserDialog* wait_for_chooser() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
      g_main_context_iteration(nullptr, FALSE);
      // The widgets in the returned list are not referenced individually, so only the list itself
      // is freed below.
      GList* windows = gtk_window_list_toplevels();
      GtkFileChooserDialog* found = nullptr;
      // A chooser that is built but not yet visible does not count; if several are visible, the
      // last one in the list wins.
      for (GList* item = windows; item; item = item->next)
        if (GTK_IS_FILE_CHOOSER_DIALOG(item->data) && gtk_widget_get_visible(GTK_WIDGET(item->data)))
          found = GTK_FILE_CHOOSER_DIALOG(item->data);
      g_list_free(windows);
      if (found) return found;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return nullptr;
  }

  // Pumps the loop while the worker's future is pending, because the dialog is built and answered
  // on this thread, so a plain get() would never return.
  Picked settle(std::future<Picked>& answer) {
    while (answer.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
      g_main_context_iteration(nullptr, FALSE);
    return answer.get();
  }

  // Shared by every test of the fixture; create_directories also succeeds when the folder already
  // exists.
  std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "quillane-gtk-dialogs";
  // Work is posted with dispatch_to_event_loop and the parent window is null, so choosers appear
  // as parentless toplevels that wait_for_chooser can find.
  GtkDialogs dialogs{dispatch_to_event_loop, [] { return static_cast<GtkWindow*>(nullptr); }};
};

TEST_F(GtkDialogsTest, ASaveDialogOffersTheFiltersInOrderAndProposesTheName) {
  std::filesystem::create_directories(folder);
  FileChooserRequest request;
  request.kind = FileChooserRequest::Kind::save;
  request.title = "备份数据库";
  request.filters = {{"SQLite 数据库", {"db"}}, {"Excel", {"xlsx"}}};
  request.start_folder = folder;
  request.proposed_name = "Quillane备份.db";
  // The worker captures the request by reference, and it stays alive because settle waits for the
  // answer before the test returns.
  auto answer = std::async(std::launch::async, [&] { return dialogs.choose(request); });

  GtkFileChooserDialog* shown = wait_for_chooser();
  ASSERT_NE(shown, nullptr) << "no file chooser appeared";
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(shown)), "备份数据库");
  EXPECT_EQ(gtk_file_chooser_get_action(GTK_FILE_CHOOSER(shown)), GTK_FILE_CHOOSER_ACTION_SAVE);
  GSList* filters = gtk_file_chooser_list_filters(GTK_FILE_CHOOSER(shown));
  std::vector<std::string> names;
  for (GSList* item = filters; item; item = item->next) names.emplace_back(gtk_file_filter_get_name(GTK_FILE_FILTER(item->data)));
  g_slist_free(filters);
  EXPECT_EQ(names, (std::vector<std::string>{"SQLite 数据库", "Excel"}));
  gchar* name = gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(shown));
  EXPECT_STREQ(name, "Quillane备份.db");
  g_free(name);
  // The chooser loads its folder asynchronously, so the current folder is polled rather than read
  // once.
  EXPECT_TRUE(run_until([&] { return owned_path(gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(shown))) == folder; }))
      << "the dialog did not start in " << folder;

  // Accepting emits the dialog's response from this thread; the answer joins the start folder and
  // the proposed name, e.g. folder / "Quillane备份.db".
  gtk_dialog_response(GTK_DIALOG(shown), GTK_RESPONSE_ACCEPT);
  const Picked picked = settle(answer);
  ASSERT_TRUE(picked.has_value());
  EXPECT_EQ(picked->front(), folder / "Quillane备份.db");
}

TEST_F(GtkDialogsTest, AnOpenDialogAnswersThePickedFile) {
  std::filesystem::create_directories(folder);
  const auto roster = folder / "名单.xlsx";
  { FILE* file = std::fopen(roster.c_str(), "w"); std::fclose(file); }
  FileChooserRequest request;
  request.filters = {{"Excel", {"xlsx", "xls"}}};
  request.start_folder = folder;
  request.proposed_name = "名单.xlsx";  // an open dialog selects it
  auto answer = std::async(std::launch::async, [&] { return dialogs.choose(request); });
  GtkFileChooserDialog* shown = wait_for_chooser();
  ASSERT_NE(shown, nullptr);
  // Selection can only happen once the folder has loaded, so the chosen filename is polled until
  // it names the roster.
  ASSERT_TRUE(run_until([&] { return owned_path(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(shown))) == roster; }))
      << "the dialog did not select " << roster;
  gtk_dialog_response(GTK_DIALOG(shown), GTK_RESPONSE_ACCEPT);
  const Picked picked = settle(answer);
  ASSERT_TRUE(picked.has_value());
  EXPECT_EQ(picked->front(), roster);
}

TEST_F(GtkDialogsTest, ACancelledOrAbandonedDialogAnswersNothing) {
  FileChooserRequest request;
  request.filters = {{"Excel", {"xlsx", "xls"}}};
  auto cancelled = std::async(std::launch::async, [&] { return dialogs.choose(request); });
  GtkFileChooserDialog* shown = wait_for_chooser();
  ASSERT_NE(shown, nullptr);
  // A cancel response gives an empty optional, not an empty vector of paths.
  gtk_dialog_response(GTK_DIALOG(shown), GTK_RESPONSE_CANCEL);
  EXPECT_FALSE(settle(cancelled).has_value());

  // The same request is reused, and this second chooser gets no response at all; only abandon()
  // ends it.
  auto abandoned = std::async(std::launch::async, [&] { return dialogs.choose(request); });
  ASSERT_NE(wait_for_chooser(), nullptr);
  dialogs.abandon();  // as when the event loop ends with the dialog still open
  EXPECT_FALSE(settle(abandoned).has_value());
}

}  // namespace
}  // namespace quillane::gtk

namespace quillane::gtk {
namespace {

// Only failures: a test must not start programs on the machine it runs on.
TEST(GioOpener, AnswersTheSystemsFailureText) {
  // There is no fixture here, so GTK is initialised directly; calling gtk_init_check again in the
  // same process is allowed.
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display";
  GioOpener opener(dispatch_to_event_loop);
  // The same pumping as the fixture's settle, written for the opener's Outcome.
  auto settle = [](std::future<Outcome<>>& answer) {
    while (answer.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
      g_main_context_iteration(nullptr, FALSE);
    return answer.get();
  };
  // No handler exists for this scheme, so the call must fail. Only a non-empty failure text is
  // checked, because its wording comes from the system.
  auto unknown = std::async(std::launch::async, [&] { return opener.open_url("x-quillane-nothing:handles-this"); });
  const auto failure = settle(unknown);
  ASSERT_FALSE(failure.ok());
  EXPECT_FALSE(failure.failure().empty());

  auto missing = std::async(std::launch::async, [&] { return opener.open_path("/nonexistent/三年级-座位表.xlsx"); });
  // A missing file fails with a fixed text: the reason, a colon, then the path exactly as given.
  EXPECT_EQ(settle(missing).failure(), "No such file or directory: /nonexistent/三年级-座位表.xlsx");
}


// Work posted from other threads runs on the loop's thread, each thread's in
// the order it posted, and a post wakes a loop that sleeps waiting for events.
TEST(EventLoopDispatch, PostedWorkWakesTheLoopAndRunsThereInOrder) {
  // The test thread is the loop's thread, since only it iterates the default context below.
  const auto loop_thread = std::this_thread::get_id();
  constexpr int threads = 4;
  // 4 threads × 300 posts gives 1200 jobs; each job records its index so that per-thread order can
  // be checked.
  constexpr int per_thread = 300;
  std::vector<std::vector<int>> ran(threads);  // touched on the loop's thread only
  int count = 0;
  bool elsewhere = false;
  std::vector<std::thread> posters;
  posters.reserve(threads);
  for (int t = 0; t < threads; ++t)
    posters.emplace_back([&, t] {
      for (int i = 0; i < per_thread; ++i)
        dispatch_to_event_loop([&, t, i] {
          elsewhere = elsewhere || std::this_thread::get_id() != loop_thread;
          ran[t].push_back(i);
          ++count;
        });
    });
  // A lost wake-up fails the test rather than hanging it.
  bool gave_up = false;
  // The 30-second timer sets gave_up through its data pointer and removes itself by returning
  // G_SOURCE_REMOVE.
  const guint guard = g_timeout_add_seconds(
      30,
      [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &gave_up);
  while (count < threads * per_thread && !gave_up) g_main_context_iteration(nullptr, TRUE);
  // The timer is removed only if it never fired, because a fired timer has already removed its own
  // source.
  if (!gave_up) g_source_remove(guard);
  for (auto& poster : posters) poster.join();
  ASSERT_FALSE(gave_up) << count << " of " << threads * per_thread << " ran";
  EXPECT_FALSE(elsewhere);
  // Order is checked within each thread only, since posts from different threads may interleave.
  for (const auto& order : ran) EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
}


// An answer waits neither for input nor for painting already due.
TEST(EventLoopDispatch, PostedWorkRunsAheadOfInputAndPainting) {
  std::vector<std::string> ran;
  const auto note = [](gpointer list) -> gboolean {
    static_cast<std::vector<std::string>*>(list)->push_back("other");
    return G_SOURCE_REMOVE;
  };
  // Two idle sources, at default and at redraw priority, are ready before the post; the test holds
  // only if posted work outranks both.
  for (const int priority : {G_PRIORITY_DEFAULT, GDK_PRIORITY_REDRAW}) g_idle_add_full(priority, note, &ran, nullptr);
  // Joining the poster makes the posted work ready before the single turn below.
  std::thread([&] { dispatch_to_event_loop([&] { ran.emplace_back("posted"); }); }).join();
  // One turn of the loop runs the ready sources of the highest priority only.
  g_main_context_iteration(nullptr, FALSE);
  EXPECT_EQ(ran, std::vector<std::string>{"posted"});
  while (ran.size() < 3) g_main_context_iteration(nullptr, TRUE);
}

}  // namespace
}  // namespace quillane::gtk
