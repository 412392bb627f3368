// A network part that talks to nobody: it records every call by name, in order, into a log that
// a test may share with other doubles, and answers what a test scripts (by default those of a
// document outside shared editing: connection id 1, no parent, no talks, holding the pen).
// The program's documents use it until the network subsystem provides its own.
#pragma once

#include "document/NetDoc.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CRecordingNetDoc final : public CNetDoc {
public:
    // log: where calls are written; null keeps them in Calls().
    explicit CRecordingNetDoc(std::vector<std::string>* log = nullptr)
        : m_log(log ? log : &m_ownLog) {}

    const std::vector<std::string>& Calls() const { return *m_log; }
    // Off, calls are not written (the program's stand-in keeps no log).
    bool logging = true;
    // Called with the name of every logged call, before it is written.
    std::function<void(const char*)> onCall;

    // Scripted answers.
    BYTE cnid = 1;
    CTalk* parentTalk = nullptr;
    BOOL active = FALSE;
    BOOL hasPen = TRUE;
    int broadcastAnswer = 0;
    BYTE addNodeAnswer = 0;
    BOOL setParentAnswer = TRUE;
    int exchangeAnswer = 0;
    CString penHolderText;
    BOOL wheelAnswer = TRUE; // FALSE: the wheel refuses timers

    // A copy of every broadcast packet with its source talk.
    struct Broadcast {
        CTalk* source;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Broadcast> broadcasts;
    bool keepBroadcasts = true; // off: no copies (a benchmark's relay)
    // When set, answers BroadcastPacket in place of broadcastAnswer (a test's own delivery).
    std::function<int(CTalk*, const void*, DWORD)> onBroadcast;
    // When set, the view timers go to these in place of wheelAnswer (a test's own timer wheel).
    std::function<UINT(UINT, UINT, CView*)> onSetWheelTimer;
    std::function<BOOL(UINT, CView*)> onKillWheelTimer;
    // The cnids given to RemoveParticipant and the texts given to SetPenHolder, in order.
    std::vector<BYTE> removedParticipants;
    std::vector<BYTE> exchangeCounts; // the item counts given to BeginExchange
    std::vector<std::string> penHolders;

    int BroadcastPacket(CTalk* source, const void* packet, DWORD length) override {
        Log("BroadcastPacket");
        const auto* bytes = static_cast<const std::uint8_t*>(packet);
        if (keepBroadcasts)
            broadcasts.push_back({source, std::vector<std::uint8_t>(bytes, bytes + length)});
        return onBroadcast ? onBroadcast(source, packet, length) : broadcastAnswer;
    }
    BYTE GetCnid() const override { return cnid; }
    void SetCnid(BYTE id) override {
        Log("SetCnid");
        cnid = id;
    }
    CTalk* GetParentTalk() const override { return parentTalk; }
    CObList& GetTalkList() override { return m_talks; }
    BOOL HasParent() const override { return parentTalk != nullptr; }
    void SetParentTalkOnly(CTalk* talk) override {
        Log("SetParentTalkOnly");
        parentTalk = talk;
    }
    // As the contract says: 0 when the talk is not on the list, else takes it off.
    int RemTalkFromDocList(CTalk* talk) override {
        Log("RemTalkFromDocList");
        // The list holds talks as CObject*; a talk is opaque here, so compare addresses (its
        // CObject base is its only base).
        for (POSITION position = m_talks.GetHeadPosition(); position;) {
            const POSITION at = position;
            if (static_cast<const void*>(m_talks.GetNext(position)) == talk) {
                m_talks.RemoveAt(at);
                return 1;
            }
        }
        return 0;
    }
    void RemoveParticipant(BYTE id) override {
        Log("RemoveParticipant");
        removedParticipants.push_back(id);
    }
    void ResetSession(BYTE) override { Log("ResetSession"); }
    BOOL SetParentTalk(BYTE id, CTalk* talk) override {
        Log("SetParentTalk");
        if (setParentAnswer) {
            parentTalk = talk;
            cnid = id;
        }
        return setParentAnswer;
    }
    void Connect(int, BYTE, const CString&) override { Log("Connect"); }
    void OnTalkConnected(CTalk*) override { Log("OnTalkConnected"); }
    void OnTalkTimeout(UINT, CTalk*) override { Log("OnTalkTimeout"); }
    BOOL AttachTalk(CTalk*) override {
        Log("AttachTalk");
        return attachAnswer;
    }
    BOOL attachAnswer = TRUE;
    void AddParticipant(BYTE, const CString&) override { Log("AddParticipant"); }
    BYTE AddNode(const CString&) override {
        Log("AddNode");
        return addNodeAnswer;
    }
    void SetNetDocName(const CString&) override { Log("SetNetDocName"); }
    void GetPenHolderText(CString& out) const override { out = penHolderText; }
    void ShowConnections() override { Log("ShowConnections"); }
    void LeaveSession() override { Log("LeaveSession"); }
    void DisconnectAll() override { Log("DisconnectAll"); }

    void SetActive(BOOL on, int) override {
        Log("SetActive");
        active = on;
    }
    BOOL IsActive() const override { return active; }
    BOOL HasPen() const override { return hasPen; }
    BOOL RequestPen(CTalk*, BYTE) override {
        Log("RequestPen");
        return hasPen;
    }
    void TakePen() override { Log("TakePen"); }
    BOOL ReleasePen(BYTE) override {
        Log("ReleasePen");
        return TRUE;
    }
    void SetPenFree() override { Log("SetPenFree"); }
    void SetPenHolder(const CString& names) override {
        Log("SetPenHolder");
        penHolders.push_back(names.Std());
    }
    void OnGetPen() override { Log("OnGetPen"); }
    void OnPenRequestTick() override { Log("OnPenRequestTick"); }
    void ClearPenRequest() override { Log("ClearPenRequest"); }
    UINT GetPenRequestPeriod() const override { return 1000; }

    int CreateReceiveFile(CTalk*) override { return Log("CreateReceiveFile"), 1; }
    int WriteReceiveFile(CTalk*, const BYTE*, std::size_t) override {
        return Log("WriteReceiveFile"), 1;
    }
    int LoadReceivedFile(CTalk*) override { return Log("LoadReceivedFile"), 1; }
    int OnRemoteTmpFile(CTalk*, BOOL) override { return Log("OnRemoteTmpFile"), 1; }
    int SendNextFileChunk(CTalk*) override { return Log("SendNextFileChunk"), 1; }
    int OnParentNetFileCloseOk(CTalk*) override { return Log("OnParentNetFileCloseOk"), 1; }

    int BeginExchange(BYTE count, CTalk*) override {
        Log("BeginExchange");
        exchangeCounts.push_back(count);
        return exchangeAnswer;
    }
    int SendExchangeItem(CTalk*, int, const BYTE*, std::size_t) override {
        Log("SendExchangeItem");
        return 0;
    }
    int OnExchangeAck(CTalk*, BYTE) override { return Log("OnExchangeAck"), 1; }
    int OnExchangeItem(CTalk*, BYTE, const BYTE*, std::size_t, WORD, DWORD) override {
        Log("OnExchangeItem");
        return 1;
    }

    UINT SetWheelTimer(UINT id, UINT periodMs, CView* view) override {
        Log("SetWheelTimer");
        if (onSetWheelTimer)
            return onSetWheelTimer(id, periodMs, view);
        return wheelAnswer ? id : 0;
    }
    BOOL KillWheelTimer(UINT id, CView* view) override {
        Log("KillWheelTimer");
        if (onKillWheelTimer)
            return onKillWheelTimer(id, view);
        return wheelAnswer;
    }

private:
    void Log(const char* call) {
        if (onCall)
            onCall(call);
        if (logging)
            m_log->emplace_back(call);
    }

    std::vector<std::string> m_ownLog;
    std::vector<std::string>* m_log;
    CObList m_talks{10};
};
