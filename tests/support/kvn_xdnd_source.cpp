// kvn_xdnd_source: a small window that drags files into other programs the
// way a file manager does, for the tests that drive KVN from outside.
//
//   kvn_xdnd_source [--at X Y] file...
//
// It shows a frame titled "kvn_xdnd_source" (at X, Y on the display when
// given). A left press in it starts a drag of the files (a wxDropSource of a
// wxFileDataObject, which the toolkit offers by XDND); the display's pointer
// then carries the drag until the button is released. When the drag ends the
// program prints "kvn_xdnd_source: drag ended: <result>" (copy, move, link,
// none, cancel or error) and ends with status 0, whatever the target did with
// the files: KVN's drop target takes files over by name and declines the drop
// itself. Wrong arguments end it at once with a usage line and a non-zero
// status.
#include <cstdio>

#include <wx/app.h>
#include <wx/dnd.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/panel.h>

class kvn_xdnd_source : public wxApp {
public:
    bool OnInit() override {
        if (!read_arguments()) {
            std::fprintf(stderr, "usage: kvn_xdnd_source [--at X Y] file...\n");
            std::fflush(stderr);
            return false;
        }
        frame = new wxFrame(nullptr, wxID_ANY, "kvn_xdnd_source", position, wxSize(200, 150));
        auto* area = new wxPanel(frame, wxID_ANY);
        area->SetBackgroundColour(wxColour(40, 90, 160));
        area->Bind(wxEVT_LEFT_DOWN, &kvn_xdnd_source::on_press, this);
        frame->Show();
        std::printf("kvn_xdnd_source: ready with %zu files\n", files.GetCount());
        std::fflush(stdout);
        return true;
    }

private:
    // Reads "--at X Y" and the file names, made absolute (a drop carries
    // file URIs). False when an argument is wrong or no file is named.
    bool read_arguments() {
        int i = 1;
        if (argc > 3 && argv[1] == "--at") {
            long x = 0;
            long y = 0;
            if (!argv[2].ToLong(&x) || !argv[3].ToLong(&y)) return false;
            position = wxPoint(static_cast<int>(x), static_cast<int>(y));
            i = 4;
        }
        for (; i < argc; ++i) {
            wxFileName name(argv[i]);
            name.MakeAbsolute();
            files.Add(name.GetFullPath());
        }
        return !files.IsEmpty();
    }

    // The drag has to start inside the press's own event: the toolkit
    // begins it from the button event it is handling.
    void on_press(wxMouseEvent& event) {
        wxFileDataObject data;
        for (const wxString& file : files) data.AddFile(file);
        wxDropSource source(data, static_cast<wxWindow*>(event.GetEventObject()));
        const wxDragResult result = source.DoDragDrop(wxDrag_CopyOnly);
        std::printf("kvn_xdnd_source: drag ended: %s\n", result_name(result));
        std::fflush(stdout);
        frame->Destroy();
    }

    static const char* result_name(wxDragResult result) {
        switch (result) {
            case wxDragCopy: return "copy";
            case wxDragMove: return "move";
            case wxDragLink: return "link";
            case wxDragCancel: return "cancel";
            case wxDragNone: return "none";
            case wxDragError: return "error";
        }
        return "unknown";
    }

    wxArrayString files;
    wxPoint position = wxDefaultPosition;
    wxFrame* frame = nullptr;
};

wxIMPLEMENT_APP(kvn_xdnd_source);
