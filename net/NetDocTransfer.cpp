// The whole-document transfer: the sender writes the document into a temporary file and sends it
// in chunks of up to 512 bytes, one in flight, each acknowledged; the new copy writes them into
// its own temporary file and loads the document from it. Every step takes its packet only from
// the talk and in the step that expects it, and the files go on every way out.
#include "document/ScopedCurrentDocument.h"
#include "document/ViewServices.h"
#include "document/VornDoc.h"
#include "net/NetDocPart.h"
#include "net/NetPacket.h"
#include "net/Talk.h"
#include "net/TalkSenders.h"
#include "platform/ArchiveException.h"
#include "platform/Diagnostics.h"
#include "platform/FileException.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <unistd.h>

namespace {

constexpr const char* kCantUpdate = "Can't update remote document ";
constexpr const char* kCantCreateRemote = "Can't create remote tmp file for this document ";
constexpr const char* kCantCreateLocal = "Can't create local tmp file to receive remote document ";

int Refuse(CTalk* talk, const char* why) {
    TRACE("NetFile : packet from %s refused : %s\n", talk->GetRemoteName().c_str(), why);
    return 0;
}

} // namespace

CNetDocPart::Transfer* CNetDocPart::FindTransfer(CTalk* talk) const {
    for (const auto& transfer : m_transfers)
        if (transfer->talk == talk)
            return transfer.get();
    return nullptr;
}

std::optional<CNetDocPart::TransferStep> CNetDocPart::GetTransferStep(CTalk* talk) const {
    const Transfer* transfer = FindTransfer(talk);
    return transfer ? std::optional<TransferStep>(transfer->step) : std::nullopt;
}

void CNetDocPart::EndTransfer(CTalk* talk) {
    for (auto it = m_transfers.begin(); it != m_transfers.end(); ++it) {
        if ((*it)->talk != talk)
            continue;
        Transfer& transfer = **it;
        transfer.file.Abort();
        if (!transfer.name.empty()) {
            std::error_code error;
            std::filesystem::remove(transfer.name, error);
        }
        m_transfers.erase(it);
        return;
    }
}

int CNetDocPart::CreateTransferFile(CTalk* talk) {
    EndTransfer(talk);
    std::error_code error;
    const std::filesystem::path directory = std::filesystem::temp_directory_path(error);
    std::string name = error ? std::string() : (directory / "vrnXXXXXX").string();
    // Made exclusively (mode 0600): no other file or link can stand at the name.
    const int descriptor = name.empty() ? -1 : ::mkstemp(name.data());
    if (descriptor < 0) {
        TRACE("File could not be opened %s\n", std::strerror(errno));
        return 0;
    }
    m_transfers.push_back(std::make_unique<Transfer>(talk, descriptor, std::move(name)));
    return 1;
}

int CNetDocPart::SaveTransferFile(CTalk* talk) {
    if (!CreateTransferFile(talk))
        return 0;
    Transfer& transfer = *FindTransfer(talk);
    bool saved = false;
    try {
        m_document.SaveTransferForm(transfer.file, transfer.name.c_str());
        transfer.file.Seek(0, CFile::begin);
        saved = true;
    } catch (const CArchiveException& error) {
        TRACE("NetFile : save failed : %s\n", error.what());
    } catch (const CFileException& error) {
        TRACE("NetFile : save failed : %s\n", error.GetReason().c_str());
    } catch (const std::bad_alloc&) {
        TRACE("NetFile : save failed : out of memory\n");
    }
    if (!saved) {
        EndTransfer(talk);
        return 0;
    }
    transfer.step = TransferStep::awaitReady;
    return 1;
}

BOOL CNetDocPart::AttachTalk(CTalk* talk) {
    // A station the owner invited is reached through the talk made for its id.
    if (!m_parentTalk && !m_nodes.GetRoute(talk->GetCnid()))
        m_nodes.SetRoute(talk->GetCnid(), talk);
    AddConnection();
    if (!SaveTransferFile(talk)) {
        ShowNetError(kCantUpdate);
        return FALSE;
    }
    return SendFileBegin(talk);
}

int CNetDocPart::SendNextFileChunk(CTalk* talk) {
    Transfer* transfer = FindTransfer(talk);
    if (!transfer ||
        (transfer->step != TransferStep::awaitAck && transfer->step != TransferStep::awaitReady))
        return Refuse(talk, "no chunk was asked for");
    ScopedCurrentDocument current(&m_document);
    BYTE chunk[MaxFileChunk];
    std::size_t read = 0;
    try {
        read = transfer->file.Read(chunk, sizeof chunk);
    } catch (const CFileException& error) {
        TRACE("NetFile : read failed : %s\n", error.GetReason().c_str());
        EndTransfer(talk);
        ShowNetError(kCantUpdate);
        return 0;
    }
    const TalkGuard alive(talk);
    if (read > 0) {
        transfer->step = TransferStep::awaitAck;
        SendChunkPacket(NET_FILE_DATA, read, chunk, 0, talk);
        return alive.IsAlive() ? 1 : 0;
    }
    // The whole file went: the end, and the file goes.
    transfer->step = TransferStep::awaitLoaded;
    transfer->file.Close();
    std::error_code error;
    std::filesystem::remove(transfer->name, error);
    transfer->name.clear();
    SendHeaderPacket(NET_FILE_END, m_ownCnid, talk);
    return alive.IsAlive() ? 1 : 0;
}

int CNetDocPart::OnRemoteTmpFile(CTalk* talk, BOOL ready) {
    const Transfer* transfer = FindTransfer(talk);
    if (!transfer)
        return Refuse(talk, "no transfer on this talk");
    if (ready) {
        if (transfer->step != TransferStep::awaitReady)
            return Refuse(talk, "ready out of step");
        return SendNextFileChunk(talk);
    }
    // The receiver could not make its file, or could not load what it got: the transfer ends
    // here, its file goes, and the close path drops the talk.
    const bool beforeData = transfer->step == TransferStep::awaitReady;
    ScopedCurrentDocument current(&m_document);
    EndTransfer(talk);
    ShowNetError(beforeData ? kCantCreateRemote : kCantUpdate);
    return 0;
}

int CNetDocPart::OnParentNetFileCloseOk(CTalk* talk) {
    const Transfer* transfer = FindTransfer(talk);
    if (!transfer || transfer->step != TransferStep::awaitLoaded)
        return Refuse(talk, "loaded out of step");
    EndTransfer(talk);
    TRACE("NetFile : OnParentNetFileCloseOk\n");
    ScopedCurrentDocument current(&m_document);
    TakePenAfterTransfer();
    return 1;
}

int CNetDocPart::CreateReceiveFile(CTalk* talk) {
    if (talk != m_parentTalk || m_documentLoaded || FindTransfer(talk))
        return Refuse(talk, "a document offered where none is awaited");
    ScopedCurrentDocument current(&m_document);
    const TalkGuard alive(talk);
    if (!CreateTransferFile(talk)) {
        SendHeaderPacket(NET_FILE_FAIL, m_ownCnid, talk);
        ShowNetError(kCantCreateLocal);
        return 0;
    }
    FindTransfer(talk)->step = TransferStep::receiving;
    SendHeaderPacket(NET_FILE_READY, m_ownCnid, talk);
    return alive.IsAlive() ? 1 : 0;
}

int CNetDocPart::WriteReceiveFile(CTalk* talk, const BYTE* data, std::size_t length) {
    Transfer* transfer = FindTransfer(talk);
    if (!transfer || transfer->step != TransferStep::receiving || talk != m_parentTalk)
        return Refuse(talk, "a chunk where none is awaited");
    ScopedCurrentDocument current(&m_document);
    const TalkGuard alive(talk);
    try {
        transfer->file.Write(data, length);
    } catch (const CFileException& error) {
        TRACE("NetFile : write failed : %s\n", error.GetReason().c_str());
        EndTransfer(talk);
        SendHeaderPacket(NET_FILE_FAIL, m_ownCnid, talk);
        ShowNetError(kCantCreateLocal);
        return 0;
    }
    SendHeaderPacket(NET_FILE_ACK, m_ownCnid, talk);
    return alive.IsAlive() ? 1 : 0;
}

int CNetDocPart::LoadReceivedFile(CTalk* talk) {
    Transfer* transfer = FindTransfer(talk);
    if (!transfer || transfer->step != TransferStep::receiving || talk != m_parentTalk)
        return Refuse(talk, "an end where no document is awaited");
    ScopedCurrentDocument current(&m_document);
    const TalkGuard alive(talk);
    bool loaded = false;
    try {
        transfer->file.Seek(0, CFile::begin);
        loaded = m_document.LoadTransferForm(transfer->file) != FALSE;
    } catch (const CFileException& error) {
        TRACE("NetFile : load failed : %s\n", error.GetReason().c_str());
    }
    EndTransfer(talk);
    if (!loaded) {
        // Nothing half-loaded stays: the sender learns of it, the talk goes and so does the
        // copy (the close path closes it once the talk is gone).
        SendHeaderPacket(NET_FILE_FAIL, m_ownCnid, talk);
        m_discardCopy = true;
        return 0;
    }
    m_documentLoaded = true;
    if (CFrameServices* frame = m_document.GetFrame())
        frame->SetAspectRatio(m_document.m_windowAspect);
    SendHeaderPacket(NET_FILE_LOADED, m_ownCnid, talk);
    if (!alive.IsAlive())
        return 0;
    OnDocumentLoaded();
    return alive.IsAlive() ? 1 : 0;
}
