#pragma once
// The windows a device of the maker opens while it talks to the device: the "Inequalities
// Detected" question, the masked password prompt and plain messages. Core code asks only
// through this seam; the program installs windows (Dialog/tsNodeDialogs), tests install
// scripted answers. Each answer goes back through tsVEKNodeComparison::AnswerDialog (the
// device's Comparison()), and the device acts on it at its next tick. User-interface thread
// only.
#include <wx/arrstr.h>
#include <wx/string.h>

class tsVEKNode;

class tsVEKNodeDialogs
{
public:
    /// Window ids, as the device's dialog handler keeps them.
    enum Window
    {
        PasswordPrompt = 0,
        Programming = 1,
        Message = 2,
        /// The question's list of differences; its closing answers nothing.
        Differences = 3,
    };
    /// Answer codes of the programming question and the prompt.
    enum Answer
    {
        AnswerProgram = 2,
        AnswerOk = 4,
        AnswerRead = 8,
        AnswerDismiss = 16,
        AnswerProgramAll = 240,
    };

    virtual ~tsVEKNodeDialogs() = default;
    /// Modeless question with Program, Read, Program All, Dismiss and Show; differences are
    /// the settings waiting to be written, as the update list names them.
    virtual void AskProgramming(tsVEKNode& node, const wxString& title, const wxString& message,
                                const wxArrayString& differences) = 0;
    /// Masked text entry; the answer carries the text (never logged or kept elsewhere).
    virtual void AskPassword(tsVEKNode& node, const wxString& caption, const wxString& prompt) = 0;
    virtual void ShowMessage(tsVEKNode& node, const wxString& caption, const wxString& text) = 0;
    /// The device's settings were written: its open question is closed unanswered.
    virtual void CloseProgramming(tsVEKNode& node) { (void)node; }
    /// The device goes away: its open windows must not answer it any more.
    virtual void Forget(tsVEKNode& node) { (void)node; }
};
