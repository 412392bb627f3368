/*
 * Takes the application through start-up and exit and checks what each leaves behind: documents
 * opened from the command line, options, fonts and cursors, the profile, the network and the timer
 * wheel. Tests write a profile or swap a service first, call Start, look at the application and
 * its globals, then use Finish or Close and check that the globals are back and the profile is
 * written. Global state is shared between runs, so whatever a test installs has to outlive the
 * application and be put back after it.
 */
#include "document/VornDoc.h"
#include "model/FontTable.h"
#include "net/TimerClient.h"
#include "platform/AppValues.h"
#include "platform/PenExtension.h"
#include "platform/Resources.h"
#include "platform/WinSock.h"
#include "platform/qt/QtMessageLayer.h"
#include "shell/NetworkServices.h"
#include "shell/TalkNetworkServices.h"
#include "tests/shell/VornAppFixture.h"
#include "tests/support/TestData.h"

#include <QElapsedTimer>
#include <filesystem>

namespace {

using CVornAppTest = VornAppFixture;

// An empty command line opens a new document and an existing file opens itself; the rest, switches
// known or unknown, missing files and a folder, leave the frame empty.
TEST_F(CVornAppTest, CommandLineDecidesTheFirstDocument) {
    const std::string existing = dir.File("notes.qvx");
    std::filesystem::copy_file(TestDataPath("empty.qvx"), existing);
    std::filesystem::create_directory(dir.Path() / "folder");
    struct Case {
        std::string commandLine;
        int documents;
    };
    const Case cases[] = {
        {"", 1},
        {"-e", 0},
        {"/E", 0},
        {"-x", 0},
        {"/export/a.qvx", 0}, // an absolute path, not the switch: it does not exist
        {dir.File("missing.qvx"), 0},
        {dir.File("folder"), 0},
        {existing, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine);
        ASSERT_TRUE(Start(c.commandLine));
        EXPECT_EQ(app->GetDocumentList().GetCount(), c.documents);
        EXPECT_EQ(Frame().IsToolBarReduced(), c.documents == 0);
        // A path that cannot be opened is passed over silently, without a message box.
        EXPECT_TRUE(boxes->Boxes().empty());
        Close();
    }
}

TEST_F(CVornAppTest, MissingCodecTablesStopTheStartWithoutAWindowOrAWrite) {
    ScopedResourceOverride resources;
    // Without these two resources InitApplication or InitInstance fails, and Start answers FALSE.
    resources.Remove(11500, 11501);
    EXPECT_FALSE(Start(""));
    ASSERT_EQ(boxes->Boxes().size(), 1u);
    EXPECT_EQ(boxes->Boxes()[0].text, "Unable to Init Compression subsystem");
    // The mask keeps the icon bits of the message box type, so the buttons do not matter here.
    EXPECT_EQ(boxes->Boxes()[0].type & 0xF0, MB_ICONSTOP);
    EXPECT_EQ(app->m_pMainWnd, nullptr);
    // Start failed, so Finish skips ExitInstance, and with it the writing of the profile.
    Finish();
    EXPECT_FALSE(std::filesystem::exists(ProfilePath()));
}

TEST_F(CVornAppTest, ExitClosesTheDocumentsStillOpenOnce) {
    ASSERT_TRUE(Start(""));
    app->OnFileNew();
    ASSERT_EQ(app->GetDocumentList().GetCount(), 2);
    EXPECT_EQ(app->ExitInstance(), 0); // with both still open
    // ExitInstance was called by hand; without this the fixture's Finish would run it a second
    // time.
    started = false;
    EXPECT_TRUE(app->GetDocumentList().IsEmpty());
    EXPECT_EQ(app->GetOpenDocumentCount(), 0);
    EXPECT_TRUE(Frame().IsToolBarReduced());
}

TEST_F(CVornAppTest, DocumentsRecogniseThroughThePenExtensionWhileTheApplicationLives) {
    ASSERT_TRUE(Start(""));
    ASSERT_EQ(app->GetDocumentList().GetCount(), 1);
    auto* document = static_cast<CVornDoc*>(app->GetDocumentList().GetHead());
    EXPECT_TRUE(document->GetRecognizer().IsPenSystemPresent());
    Finish();
    // The module handle goes back to 0 once the application has gone.
    EXPECT_EQ(PenExtensionModule(), 0);
}

TEST_F(CVornAppTest, ClosingTheMainWindowThenExitingClosesEachDocumentOnce) {
    ASSERT_TRUE(Start(""));
    app->OnFileNew();
    Close(); // the frame's close takes the documents; exit finds none left
    // The test wrote no profile, so this line comes from the exit itself, with the option at its
    // default of off.
    EXPECT_NE(ProfileText().find("Save position on exit=off"), std::string::npos);
}

TEST_F(CVornAppTest, OptionWordScaleAndTimeoutComeFromTheProfile) {
    struct Case {
        const char* profile;
        DWORD flags;
        std::int16_t scale;
        std::int16_t timeout;
    };
    // Values are compared exactly: "On" with a capital does not switch the option on. An empty
    // remote writing entry counts as on, like a missing one. Scale 5 is raised to 10 and timeout
    // 40000 lowered to 30000; the limit must apply before the value is narrowed, as 40000 does not
    // fit in 16 signed bits.
    const Case cases[] = {
        {"", kOptionRemoteWriting, 100, 1000},
        {"[Tandrel position]\nSave position on exit=On\n", kOptionRemoteWriting, 100, 1000},
        {"[Tandrel position]\nSave position on exit=on\n[Remote writing]\nRemote writing=off\n"
         "[Immidiate recognition]\nRecognition=on\n",
         kOptionSavePosition | kOptionImmediateRecognition, 100, 1000},
        {"[Timeouts]\nTimeout=40000\n[Scale]\nScale=5\n", kOptionRemoteWriting, 10, 30000},
        {"[Remote writing]\nRemote writing=\n", kOptionRemoteWriting, 100, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        // Replaces the whole file, including what the exit of the previous case wrote, so no case
        // inherits settings from the one before.
        Profile(c.profile);
        ASSERT_TRUE(Start("-e"));
        EXPECT_EQ(AppOptionFlags, c.flags);
        EXPECT_EQ(ViewScalePercent, c.scale);
        EXPECT_EQ(InputTimeout, c.timeout);
        Finish();
    }
}

TEST_F(CVornAppTest, DefaultFontComesFromTheProfileAndGoesBackAtExit) {
    Profile("[Fonts]\nDefault font=-200, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 34, Arial\n");
    ASSERT_TRUE(Start("-e"));
    ASSERT_NE(FontTable, nullptr);
    const int number = FontTable->GetDefaultFont();
    ASSERT_GE(number, 0);
    EXPECT_EQ(FontTable->GetLogFont(number)->FaceName(), "Arial");
    Finish();
    // The table lives from start to exit; the number taken from it above means nothing afterwards.
    EXPECT_EQ(FontTable, nullptr);
    EXPECT_NE(ProfileText().find("Default font=-200, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 34, Arial"),
              std::string::npos);
}

// An id without a cursor of its own answers the arrow's handle, as 141 and 0 do. Comparing 142
// with 143 as well rules out one common cursor for all known ids.
TEST_F(CVornAppTest, CursorsByIdWithTheArrowForTheRest) {
    ASSERT_TRUE(Start("-e"));
    const HCURSOR arrow = app->GetCursor(IDC_ARROW);
    EXPECT_NE(app->GetCursor(142), arrow);
    EXPECT_NE(app->GetCursor(30982), arrow);
    EXPECT_NE(app->GetCursor(149), arrow);
    EXPECT_NE(app->GetCursor(142), app->GetCursor(143));
    EXPECT_EQ(app->GetCursor(141), arrow);
    EXPECT_EQ(app->GetCursor(0), arrow);
}

TEST_F(CVornAppTest, HandedOverCommandLineOpensTheFile) {
    ASSERT_TRUE(Start("-e"));
    const std::string existing = dir.File("handed.qvx");
    std::filesystem::copy_file(TestDataPath("empty.qvx"), existing);
    // Holds the text that the message parameter refers to, so it has to stay in scope until
    // SendMessage returns.
    const ScopedMessageText text(existing.c_str());
    SendMessage(Frame().GetSafeHwnd(), WM_SECOND_INSTANCE, 0, text.Param());
    EXPECT_EQ(app->GetDocumentList().GetCount(), 1);
    const ScopedMessageText switchOnly("-E");
    // Neither a bare switch nor a message without text opens anything: the count is still 1
    // afterwards.
    SendMessage(Frame().GetSafeHwnd(), WM_SECOND_INSTANCE, 0, switchOnly.Param());
    EXPECT_EQ(SendMessage(Frame().GetSafeHwnd(), WM_SECOND_INSTANCE, 0, 0), 0);
    EXPECT_EQ(app->GetDocumentList().GetCount(), 1);
}

} // namespace

namespace {

// Writes its calls to the shared test log in the order they arrive, so one comparison at the end
// covers both the calls and their order.
class RecordingNetwork final : public CNetworkServices {
public:
    void LoadLibraries() override { TestLog().push_back("load libraries"); }
    void StartTransports(HWND window) override {
        // The state is judged at the moment of the call: one document open, and the window passed
        // in being the main window. If either fails, the shorter entry is logged and the final
        // comparison fails.
        const CVornApp* app = CVornApp::GetApp();
        TestLog().push_back(app && app->GetDocumentList().GetCount() == 1 && app->m_pMainWnd &&
                                    window == app->m_pMainWnd->GetSafeHwnd()
                                ? "start transports after the first document"
                                : "start transports");
    }
    void StopTransports() override { TestLog().push_back("stop transports"); }
    void FreeLibraries() override { TestLog().push_back("free libraries"); }
    void OnSocketMessage(WPARAM wParam, LPARAM lParam) override {
        TestLog().push_back("socket " + std::to_string(wParam) + " " + std::to_string(lParam));
    }
};

TEST_F(CVornAppTest, NetworkComesUpLastAndGoesDownAtExit) {
    RecordingNetwork network;
    CNetworkServices* previous = SetNetworkServices(&network);
    TestLog().clear();
    ASSERT_TRUE(Start(""));
    // The parameters are logged in decimal, so 0x20 appears as 32 in "socket 5 32".
    SendMessage(Frame().GetSafeHwnd(), WM_SOCKET_NOTIFY, 5, 0x20);
    Finish();
    // After Finish, not before: the exit still stops the transports and frees the libraries
    // through the network in force, which is a local of this test.
    SetNetworkServices(previous);
    EXPECT_EQ(TestLog(), (std::vector<std::string>{
                             "load libraries", "start transports after the first document",
                             "socket 5 32", "stop transports", "free libraries"}));
}

TEST_F(CVornAppTest, TheProgramsNetworkLoadsTheSocketsAndBringsTcpUp) {
    ASSERT_TRUE(Start("-e"));
    auto* network = dynamic_cast<CTalkNetworkServices*>(&NetworkServices());
    ASSERT_NE(network, nullptr);
    EXPECT_TRUE(IsWinSockLoaded());
    // On the tests' in-memory sockets library.
    EXPECT_TRUE(network->GetStation().IsTcpUp());
    EXPECT_EQ(network->GetStation().Tcp().GetListenPort(), 1878);
    // Counted as available whether or not its agent could have its port.
    EXPECT_TRUE(network->GetStation().IsNetDdeUp());
    Finish();
    // Loading and unloading are paired with the application's life, so a later test starts without
    // the sockets library.
    EXPECT_FALSE(IsWinSockLoaded());
}

TEST_F(CVornAppTest, TimerWheelRunsOnTheMainWindowAndStopsWithTheApplication) {
    ASSERT_TRUE(Start("-e"));
    EXPECT_EQ(wheel->GetWindow(), Frame().GetSafeHwnd());
    struct Client final : CTimerClient {
        int ticks = 0;
        void OnTimer(UINT, void*) override { ++ticks; }
    } client;
    wheel->SetTimer(&client, 1, 200, nullptr);
    // Sent by hand instead of waiting for the clock: one message is one turn of the wheel, and a
    // 200 ms entry is due on the first.
    SendMessage(Frame().GetSafeHwnd(), WM_TIMER, CTimerWheel::kWindowTimerId);
    EXPECT_EQ(client.ticks, 1);
    // Finish drops the wheel while the client still exists; the fixture's destructor would come
    // too late, after this local is gone.
    Finish();
}

TEST_F(CVornAppTest, TheMainFramesWindowTimerDrivesTheWheelThroughTheEventLoop) {
    ASSERT_TRUE(Start("-e"));
    auto* timers = dynamic_cast<CQtMessageLayer*>(&WindowTimers());
    ASSERT_NE(timers, nullptr);
    struct Client final : CTimerClient {
        int ticks = 0;
        void OnTimer(UINT, void*) override { ++ticks; }
    } client;
    ASSERT_TRUE(wheel->SetTimer(&client, 1, 400, nullptr));
    // The wheel keeps a single window timer, started with its first entry.
    EXPECT_EQ(timers->TimerCount(), 1u);
    EXPECT_TRUE(RunUntil([&] { return client.ticks > 0; })); // two 200 ms ticks of timer 100
    wheel->KillTimer(&client, 1, nullptr);
    EXPECT_EQ(timers->TimerCount(), 0u); // the last entry gone: the window timer is stopped
    const int ticks = client.ticks;
    QElapsedTimer waited;
    waited.start();
    // Used as a timed wait that keeps the event loop running. A blocking sleep would hold back a
    // stray tick and prove nothing.
    RunUntil([&] { return waited.elapsed() > 600; }); // three ticks' time: nothing arrives
    EXPECT_EQ(client.ticks, ticks);
    Finish();
}

} // namespace
