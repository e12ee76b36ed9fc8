// The event ids report-writer objects send to their subscribers, one table for the whole
// system. Ids 50, 106, 107, 108 and 110 are not used. Subscribers select ids with a set of
// 0..255; an id outside that range reaches nobody.
#pragma once

#include "platform/runtime/Types.h"

namespace ppEvent {
// Producer print events.
constexpr Integer ProducerAfterPrint = 0, ProducerBeforePrint = 1, ProducerCancel = 2,
                  ProducerCancelDialogCreate = 3, ProducerCancelDialogClose = 4, ProducerPreviewFormCreate = 5,
                  ProducerPreviewFormClose = 6, ProducerPrintDialogCreate = 7, ProducerPrintDialogClose = 8,
                  ProducerSaveText = 9;
// Report events.
constexpr Integer ReportAfterAutoSearchDialogCreate = 10, ReportAutoSearchDialogClose = 11,
                  ReportGetAutoSearchValues = 12, EngineReportStart = 13, EngineReportEnd = 14,
                  ReportEndColumn = 15, ReportEndFirstPass = 16, ReportEndPage = 17, ReportEndSecondPass = 18,
                  ReportStartColumn = 19, ReportStartFirstPass = 20, ReportStartPage = 21,
                  ReportStartSecondPass = 22;
// Bands, groups, components and variables.
constexpr Integer BandAfterPrint = 23, BandBeforePrint = 24, BandAfterGenerate = 25, BandBeforeGenerate = 26,
                  GroupAfterBreak = 27, GroupBeforeBreak = 28, GroupBeforeHeader = 29, GroupBeforeFooter = 30,
                  GroupGetBreakValue = 31, ComponentPrint = 32, VariableCalc = 33, VariableReset = 34,
                  EngineTraversal = 35;
// Pipelines.
constexpr Integer PipelineDataSourceChange = 36, PipelineRecordPositionChange = 37,
                  PipelineMasterRecordPositionChange = 38, PipelineTraversal = 39, PipelineGotoBookmark = 40,
                  PipelineDataChange = 41, PipelineFirst = 42, PipelineNext = 43, PipelinePrior = 44,
                  PipelineLast = 45, PipelineOpen = 46, PipelineClose = 47;
// Every id is written out rather than counted on from the one before, so adding or removing a name
// cannot shift the others. The step from 49 to 51 passes over the unused id 50. ComponentGetText,
// 53, belongs with the component events although ComponentPrint is 32.
constexpr Integer CacheWriteFailed = 48, CacheRetryFailed = 49, SQLBeforeRebuild = 51, SQLAfterRebuild = 52,
                  ComponentGetText = 53;
// Crosstab.
constexpr Integer CrossTabCalcDimensionValue = 54, CrossTabFormatCell = 55, CrossTabGetCaptionText = 56,
                  CrossTabGetDimensionName = 57, CrossTabGetDimensionCaption = 58,
                  CrossTabGetDimensionValue = 59, CrossTabGetTotalCaptionText = 60,
                  CrossTabGetTotalValueText = 61, CrossTabGetValueText = 62, CrossTabTraverseRecord = 63,
                  CrossTabBeforeCalc = 64, CrossTabAfterCalc = 65;
// Ids follow no strict grouping by sender. The report's auto-search events are 10 to 12 here above
// but also 66 and 72, and the pipeline's PipelineBeforeClose is 73 while PipelineClose is 47. Code
// that wants all events of one kind has to name each id; a range test such as 10 to 22 for reports
// would miss 66, 72, 87 and 88.
constexpr Integer ReportAutoSearchFieldCreate = 66, LookAheadText = 67, GroupBreakPending = 68,
                  ImageGetPicture = 69, ProducerStartProduction = 70, ProducerEndProduction = 71,
                  ReportBeforeAutoSearchDialogCreate = 72, PipelineBeforeClose = 73;
// Data views of the data-access designer.
constexpr Integer DataViewPositionChange = 74, SelectionChange = 75, DataViewStateChange = 76,
                  DataViewResize = 77, QueryDataViewFirstChange = 78, QueryDataViewLastChange = 83;
// Numbering resumes at 84 because the query data view events before it take a whole range: 78 to
// 83 is six ids, of which only the first and last have names. Ids 79 to 82 are therefore not free
// for new events. The highest id in the table is 113, so 114 to 255 still fit the subscribers'
// set.
constexpr Integer ComponentDrawCommandCreate = 84, ComponentDrawCommandClick = 85, MemoGetMemo = 86,
                  ReportNoData = 87, ReportOutlineNodeCreate = 88, ProducerPrintJobFinished = 89,
                  EngineEvent = 90, EnginePageLoopStart = 91;
// Preview and output.
constexpr Integer ScreenDeviceBeforePageDraw = 92, ScreenDeviceAfterPageDraw = 93, ViewerPageChange = 94,
                  ViewerPrintStateChange = 95, ViewerStatusChange = 96, ViewerEvent = 97,
                  DevicePageReceived = 98, PublisherPagePublished = 99, PublisherPageRequested = 100,
                  OutlineVisibilityChange = 101, SearchPreviewVisibilityChange = 102,
                  SearchPreviewResultsRefresh = 103, TextSearchProgress = 104,
                  ProducerAssignPreviewFormSettings = 105, PublisherReset = 109, ComponentNameChange = 111,
                  ArchivePrinterSetup = 112, ViewerMouseDown = 113;
}  // namespace ppEvent
