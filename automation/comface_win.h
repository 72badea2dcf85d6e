#pragma once

// Any automation object of ours as a COM object, so that a COM client (our
// own, a script, another program) drives our spreadsheet server as it drives
// an installed Excel. Windows only.

#include "automation/dispatch.h"

#include <windows.h>

#include <oaidl.h>

namespace harvelo::automation {

// A new IDispatch over `object`, holding one reference for the caller.
// Names are asked through GetIDsOfNames and requests sent through Invoke, as
// late-bound clients do; an object in an answer comes as a face of its own
// (VT_DISPATCH); a refusal is DISP_E_EXCEPTION with the reply's reason as the
// description, the object's type name as the source and its kind of failure
// in the HRESULT (comfailure_win.h). There is no type information.
IDispatch* newComFace(DispatchPtr object);

// How many faces of this module are alive, for a server's DllCanUnloadNow.
long comFacesAlive();

// How many times a client asked the faces of this module for ids
// (GetIDsOfNames), which through another process costs a call each.
long comFaceNameLookups();

}  // namespace harvelo::automation
