// Node blocks in the forms the editor itself copies them, for the tests: property names in
// quotes as some editor versions write them, and object references in their path forms.

const pinTail =
  'PinType.PinSubCategory="",PinType.PinSubCategoryObject=None,PinType.PinSubCategoryMemberReference=(),PinType.PinValueType=(),PinType.ContainerType=None,PinType.bIsReference=False,PinType.bIsConst=False,PersistentGuid=00000000000000000000000000000000,bHidden=False,bNotConnectable=False,bAdvancedView=False,bOrphanedPin=False,';

/** A pin entry as the editor writes it; `props` end in a comma. */
export const editorPin = (
  id: string,
  name: string,
  category: string,
  props = "",
) =>
  `   CustomProperties Pin (PinId=${id},PinName="${name}",PinType.PinCategory="${category}",${props}${pinTail})`;

/** A node block as the editor copies it: header with its export path, lines, "End Object". */
export const block = (nodeClass: string, name: string, lines: string[]) =>
  [
    `Begin Object Class=/Script/BlueprintGraph.${nodeClass} Name="${name}" ExportPath=/Script/BlueprintGraph.${nodeClass}'"/Game/BP_Door.BP_Door:EventGraph.${name}"'`,
    ...lines,
    "End Object",
  ].join("\n");

/** An `==` on two bytes, every property name quoted. */
export const quotedByteEquals = (
  name = "K2Node_PromotableOperator_0",
  links: { a?: string; result?: string } = {},
) =>
  block("K2Node_PromotableOperator", name, [
    '   "bIsPureFunc"=True',
    `   "FunctionReference"=(MemberParent=/Script/CoreUObject.Class'"/Script/Engine.KismetMathLibrary"',MemberName="EqualEqual_ByteByte")`,
    '   "NodePosX"=-256',
    '   "NodePosY"=128',
    '   "NodeGuid"=7F1C0B5E4A2D4C9B8E3F6A1D2C4B5E6F',
    editorPin(
      "0A11",
      "A",
      "byte",
      links.a ? `LinkedTo=(${links.a},),` : 'DefaultValue="0",',
    ),
    editorPin("0A12", "B", "byte", 'DefaultValue="3",'),
    editorPin(
      "0A13",
      "ReturnValue",
      "bool",
      `Direction="EGPD_Output",${links.result ? `LinkedTo=(${links.result},),` : ""}`,
    ),
  ]);

export const quotedCall = block(
  "K2Node_CallFunction",
  "K2Node_CallFunction_4",
  [
    `   "FunctionReference"=(MemberParent=/Script/CoreUObject.Class'"/Script/Engine.KismetSystemLibrary"',MemberName="PrintString")`,
    '   "NodePosX"=400',
    '   "NodePosY"=-96',
    editorPin("0B11", "execute", "exec"),
    editorPin("0B12", "InString", "string", 'DefaultValue="Hello",'),
  ],
);

/** A getter whose pin keys are quoted too. */
export const quotedGetter = block(
  "K2Node_VariableGet",
  "K2Node_VariableGet_2",
  [
    '   "VariableReference"=(MemberName="DoorLevel",bSelfContext=True)',
    '   "NodePosX"=-512',
    '   "NodePosY"=160',
    '   CustomProperties Pin ("PinId"=0C11,"PinName"="DoorLevel","Direction"="EGPD_Output","PinType.PinCategory"="byte","LinkedTo"=(K2Node_PromotableOperator_0 0A11,),"bHidden"=False,)',
    '   CustomProperties Pin ("PinId"=0C12,"PinName"="self","PinType.PinCategory"="object","bHidden"=True,)',
  ],
);

export const quotedDelegateCall = block(
  "K2Node_CallDelegate",
  "K2Node_CallDelegate_1",
  [
    `   "DelegateReference"=(MemberParent=/Script/Engine.BlueprintGeneratedClass'"/Game/BP_Door.BP_Door_C"',MemberName="On Door Opened (Local)")`,
    '   "NodePosX"=720',
    '   "NodePosY"=32',
    editorPin("0D11", "execute", "exec"),
  ],
);

export const quotedBreakStruct = block(
  "K2Node_BreakStruct",
  "K2Node_BreakStruct_0",
  [
    `   "StructType"=/Script/CoreUObject.ScriptStruct'"/Script/CoreUObject.Vector"'`,
    '   "NodePosX"=96',
    '   "NodePosY"=288',
    editorPin("0E11", "Vector", "struct"),
  ],
);

/** A math expression whose inner graph, copied inside it, has a place of its own. */
export const quotedWithSubObject = block(
  "K2Node_MathExpression",
  "K2Node_MathExpression_0",
  [
    '   Begin Object Class=/Script/BlueprintGraph.K2Node_Tunnel Name="K2Node_Tunnel_0"',
    '      "NodePosX"=999',
    '      "NodePosY"=999',
    "   End Object",
    '   "Expression"="a + b"',
    '   "CachedNodeTitle"=NSLOCTEXT("K2Node", "MathExpressionSecondFormat", "a + b")',
    '   "NodePosX"=64',
    '   "NodePosY"=-32',
    editorPin("0F11", "a", "float"),
  ],
);

/** A macro instance whose graph reference is written as `reference`. */
export const macroCopy = (
  reference: string,
  name = "K2Node_MacroInstance_0",
  position: [number, number] = [-416, -112],
  pins: string[] = [editorPin("1A11", "execute", "exec")],
) =>
  block("K2Node_MacroInstance", name, [
    `   MacroGraphReference=(MacroGraph=${reference},GraphBlueprint=/Script/Engine.Blueprint'"/Engine/EditorBlueprintResources/StandardMacros.StandardMacros"',GraphGuid=61F5E8C2487E8F2B0C2D1E9B5A6F7D3C)`,
    `   NodePosX=${position[0]}`,
    `   NodePosY=${position[1]}`,
    ...pins,
  ]);

/** A node of `nodeClass` holding one property line, at the origin. */
export const withProperty = (nodeClass: string, property: string) =>
  block(nodeClass, `${nodeClass}_0`, [
    `   ${property}`,
    "   NodePosX=0",
    "   NodePosY=0",
  ]);
