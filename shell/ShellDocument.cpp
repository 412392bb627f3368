/*
 * Puts a document on the application's list once the base class has created or opened it, and
 * takes it off again before the base class closes it. Without an application object the list steps
 * are skipped.
 */
#include "shell/ShellDocument.h"

#include "shell/VornApp.h"

IMPLEMENT_DYNCREATE(CShellDocument, CDocument)

CShellDocument::CShellDocument() {
    m_font.lfHeight = -333;
    m_font.lfWeight = 400;
    m_font.SetFaceName("Courier New");
}

CShellDocument::~CShellDocument() = default;

BOOL CShellDocument::OnNewDocument() {
    // A failure here leaves the list untouched.
    if (!CDocument::OnNewDocument())
        return FALSE;
    if (CVornApp* app = CVornApp::GetApp())
        app->AddDocument(this);
    return TRUE;
}

BOOL CShellDocument::OnOpenDocument(const char* path) {
    if (!CDocument::OnOpenDocument(path))
        return FALSE;
    if (CVornApp* app = CVornApp::GetApp())
        app->AddDocument(this);
    return TRUE;
}

void CShellDocument::OnCloseDocument() {
    if (CVornApp* app = CVornApp::GetApp())
        app->RemoveDocument(this);
    CDocument::OnCloseDocument();
}
