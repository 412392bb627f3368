// What the bridge's tests share: the Mirqual driver, the scripted engine and the debug sink, with
// the bridge attached through the thunk; every test must leave no recognizer, context or block.
#pragma once

#include "bridge/DllMain.h"
#include "bridge/RecognizeWord.h"
#include "bridge/RecognizerTable.h"
#include "bridge/ScriptContext.h"
#include "pen/portlib/BridgePortLib.h"
#include "platform/mirqual/MirqualDriver.h"
#include "platform/ostrel/ScriptedOstrelEngine.h"

#include <gtest/gtest.h>
#include <string>

class BridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(Brevot::RecognizerCount(), 0);
        ASSERT_EQ(Brevot::LiveContextCount(), 0);
        ASSERT_EQ(BridgePortLib::GuardedBlocks().count, 0);
        m_previousSink = BridgePortLib::SetDebugSink(&sink);
        Brevot::ClearSpeedSamples();
        if (attach) {
            ASSERT_EQ(Brevot::DllMain(Module(), Brevot::DLL_PROCESS_ATTACH), 1);
        }
    }
    void TearDown() override {
        if (Brevot::AttachCount() > 0) {
            Brevot::DllMain(Module(), Brevot::DLL_PROCESS_DETACH);
        }
        EXPECT_EQ(Brevot::AttachCount(), 0);
        BridgePortLib::SetDebugSink(m_previousSink);
        EXPECT_EQ(Brevot::RecognizerCount(), 0);
        EXPECT_EQ(Brevot::LiveContextCount(), 0);
        EXPECT_EQ(BridgePortLib::GuardedBlocks().count, 0);
        EXPECT_EQ(BridgePortLib::PlainBlocks().count, 0);
    }

    static void* Module() {
        static int module;
        return &module;
    }

    // Opens "reco", creates a context for `word` and checks both worked.
    void OpenWithContext(CMirqualWord& word) {
        ASSERT_EQ(CMirqualDriver::Open("reco"), 1);
        ASSERT_EQ(CMirqualDriver::CreateContext(word), 1);
    }
    // Releases the word's context and closes "reco".
    void ReleaseAndClose(CMirqualWord& word) {
        CMirqualDriver::ReleaseContext(word);
        word.Record().context = nullptr;
        CMirqualDriver::Close("reco");
    }

    bool attach = true;
    CMirqualDriver driver;
    CScriptedOstrelEngine engine;
    BridgePortLib::RecordingDebugSink sink;

private:
    BridgePortLib::DebugSink* m_previousSink = nullptr;
};
