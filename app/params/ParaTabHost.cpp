/*
 * Ties each factory function to the concrete view class it creates, so callers work through the
 * interface types or QWidget alone.
 */
#include "ParaTabHost.h"

#include "AllParaTabPane.h"
#include "FormViewRunParam.h"
#include "FormViewSelectPara.h"

IParaTabView* MakeParaTabView(QWidget* parent, const QString& model, const QString& version)
{
    return new CAllParaTabPane(parent, model, version);
}

IRunParamView* MakeRunParamView(QWidget* parent) { return new CFormViewRunParam(parent); }

QWidget* MakeMarkedParaView(QWidget* parent) { return new CFormViewSelectPara(parent); }
