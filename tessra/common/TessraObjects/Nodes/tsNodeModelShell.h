#pragma once
// A stand-in for one device model of the maker, until the models take its place: a device of
// the model's generation base that carries the model's class name, Item Type, OEM code, ID
// flags, preset mask, family and ports as the model table gives them. Pool-owned;
// user-interface thread only.
#include <memory>

#include "TessraObjects/Nodes/tsNodePortShell.h"
#include "TessraObjects/Nodes/tsVEKNode.h"

struct tsNodeModelInfo
{
    const char* className;
    const char* typeString; ///< the Item Type the model writes
    int generation;         ///< 1, 2 or 3: the generation base
    tsVEKNodeFamily family;
    int oemCode;
    int deviceType;    ///< 0: none
    int ports;         ///< DMX ports (0 until the model defines them)
    int reportedPorts; ///< a gigabit switch's own port count
    bool idHidden;
    int presetMask; ///< -1: as the generation base sets it
};

template <class Base> class tsNodeModelShell : public Base
{
public:
    explicit tsNodeModelShell(const tsNodeModelInfo& info) : m_Info(info)
    {
        this->SetItemType(info.typeString);
        this->SetOemCode(info.oemCode);
        if (info.idHidden)
        {
            this->m_IdProperty.m_Flags = 0x52;
        }
        if (info.presetMask >= 0)
        {
            this->m_NodePorts.SetPresetMask(info.presetMask);
        }
        this->m_Model.SetFamily(info.family);
        if (info.family != tsVEKNodeFamily::Node)
        {
            this->m_Model.SetPortStatusReport(true);
        }
        this->m_NodePorts.Scheme().reportedCount = [this] { return m_Info.reportedPorts; };
        for (int i = 0; i < info.ports; ++i)
        {
            this->Ports().Add(std::make_unique<tsNodePortShell>(i));
        }
    }

    /// Its reported count reads the row: the plain count once the stand-in goes.
    ~tsNodeModelShell() override { this->m_NodePorts.Scheme().reportedCount = nullptr; }

    wxString GetModelClassName() const override { return m_Info.className; }
    /// Switches end a read or verify that times out on its first port instead of resending.
    bool ShouldResend() const override
    {
        if (m_Info.family == tsVEKNodeFamily::Node)
        {
            return true;
        }
        return !this->m_Session.AwaitsFirstPort();
    }
    const tsNodeModelInfo& GetModelInfo() const { return m_Info; }

private:
    const tsNodeModelInfo& m_Info;
};
