// Readable titles of editor nodes, as the editor itself would show them.

import { Occurrences, objectName, objectPathAt } from "./scan";
import { humanizeName } from "./text";
import type { ClipboardExtra } from "./types";

const OPERATOR_TITLES: Record<string, string> = {
  Add_IntInt: "+ (Int)",
  Add_FloatFloat: "+ (Float)",
  Add_DoubleDouble: "+ (Float)",
  Subtract_IntInt: "- (Int)",
  Subtract_FloatFloat: "- (Float)",
  Subtract_DoubleDouble: "- (Float)",
  Multiply_IntInt: "× (Int)",
  Multiply_FloatFloat: "× (Float)",
  Multiply_DoubleDouble: "× (Float)",
  Divide_IntInt: "÷ (Int)",
  Divide_FloatFloat: "÷ (Float)",
  Divide_DoubleDouble: "÷ (Float)",
  EqualEqual_IntInt: "== (Int)",
  EqualEqual_FloatFloat: "== (Float)",
  EqualEqual_BoolBool: "== (Bool)",
  NotEqual_IntInt: "!= (Int)",
  NotEqual_FloatFloat: "!= (Float)",
  GreaterEqual_IntInt: ">= (Int)",
  GreaterEqual_FloatFloat: ">= (Float)",
  LessEqual_IntInt: "<= (Int)",
  LessEqual_FloatFloat: "<= (Float)",
  Greater_IntInt: "> (Int)",
  Greater_FloatFloat: "> (Float)",
  Less_IntInt: "< (Int)",
  Less_FloatFloat: "< (Float)",
  BooleanAND: "&& (AND)",
  BooleanOR: "|| (OR)",
  BooleanXOR: "XOR",
  Not_PreBool: "NOT",
  Concat_StrStr: "Append String",
  FMax: "Max (Float)",
  FMin: "Min (Float)",
  Max_int: "Max (Int)",
  Min_int: "Min (Int)",
  Clamp_float: "Clamp (Float)",
  Clamp_int: "Clamp (Int)",
  FInterpTo: "FInterp To",
  VInterpTo: "VInterp To",
  MakeVector: "Make Vector",
  MakeRotator: "Make Rotator",
};

/** The title of an operator node from the function it calls. */
export function operatorDisplayName(memberName: string): string {
  return Object.hasOwn(OPERATOR_TITLES, memberName)
    ? OPERATOR_TITLES[memberName]
    : humanizeName(memberName);
}

const FIXED_TITLES: Record<string, string> = {
  K2Node_FunctionResult: "Return Node",
  K2Node_IfThenElse: "Branch",
  K2Node_Branch: "Branch",
  K2Node_ExecutionSequence: "Sequence",
  K2Node_SpawnActorFromClass: "Spawn Actor from Class",
  K2Node_AddDelegate: "Bind Event",
  K2Node_RemoveDelegate: "Unbind Event",
  K2Node_ClearDelegate: "Unbind All Events",
  K2Node_MakeArray: "Make Array",
  K2Node_MakeMap: "Make Map",
  K2Node_MakeSet: "Make Set",
  K2Node_GetArrayItem: "Get (Array)",
  K2Node_ForEachElementInEnum: "For Each",
  K2Node_ForEachElementInSet: "For Each",
  K2Node_Select: "Select",
  K2Node_GetSubsystem: "Get Subsystem",
  K2Node_IsValid: "Is Valid",
  K2Node_Knot: "Reroute",
};

/** The title of a clipboard node from its class and the properties read from its block. */
export function clipboardNodeTitle(
  nodeClass: string,
  extra: ClipboardExtra,
): string {
  if (Object.hasOwn(FIXED_TITLES, nodeClass)) return FIXED_TITLES[nodeClass];
  switch (nodeClass) {
    case "K2Node_Event":
    case "K2Node_CustomEvent": {
      const name =
        extra["EventReference.MemberName"] || extra.CustomFunctionName;
      return name ? humanizeName(name) : nodeClass;
    }
    case "K2Node_CallFunction": {
      const member = extra["FunctionReference.MemberName"];
      return member
        ? humanizeName(member.replace(/^K2_/, ""))
        : "Call Function";
    }
    case "K2Node_FunctionEntry": {
      const member = extra["FunctionReference.MemberName"];
      return member ? humanizeName(member) : "Function Entry";
    }
    case "K2Node_VariableGet":
      return `Get ${extra["VariableReference.MemberName"] || "Variable"}`;
    case "K2Node_VariableSet":
      return `Set ${extra["VariableReference.MemberName"] || "Variable"}`;
    case "K2Node_MacroInstance":
      return (
        humanizeName(
          macroName(extra["MacroGraphReference.MacroGraph"] ?? ""),
        ) || "Macro"
      );
    case "K2Node_DynamicCast":
      return `Cast To ${extra.TargetType || "Object"}`;
    case "K2Node_PromotableOperator":
    case "K2Node_CommutativeAssociativeBinaryOperator":
      return operatorDisplayName(extra["FunctionReference.MemberName"] ?? "");
    case "K2Node_CreateDelegate":
      return extra.SelectedFunctionName
        ? `Create Event (${humanizeName(extra.SelectedFunctionName)})`
        : "Create Event";
    case "K2Node_CallDelegate":
      return `Call ${extra["DelegateReference.MemberName"] || "Delegate"}`;
    case "K2Node_BreakStruct":
      return `Break ${extra.StructType || "Struct"}`;
    case "K2Node_MakeStruct":
      return `Make ${extra.StructType || "Struct"}`;
    case "K2Node_SetFieldsInStruct":
      return `Set members in ${extra.StructType || "Struct"}`;
    case "K2Node_Tunnel":
      return extra.bCanHaveOutputs === "True" ? "Inputs" : "Outputs";
    case "K2Node_InputAction":
      return `Input Action ${extra.InputActionName ?? ""}`;
    case "K2Node_InputAxisEvent":
      return `Input Axis ${extra.InputAxisName ?? ""}`;
    case "K2Node_EnhancedInputAction":
    case "K2Node_EnhancedInputActionEvent": {
      const action = enhancedActionName(extra.InputAction ?? "");
      return action
        ? `Enhanced Input Action ${action}`
        : "Enhanced Input Action";
    }
    case "K2Node_MathExpression":
      return extra.CachedNodeTitle || "Math Expression";
  }
  return classTitle(nodeClass);
}

/** A node titled by its class: "K2Node_PromotableOperator" gives "Promotable Operator". */
export function classTitle(nodeClass: string): string {
  return humanizeName(
    nodeClass.startsWith("K2Node_")
      ? nodeClass.slice("K2Node_".length)
      : nodeClass,
  );
}

/** A macro is titled after its graph, however the editor wrote the reference to it. */
function macroName(value: string): string {
  const reference = objectPathAt(
    value,
    0,
    new Occurrences(value, "'"),
    new Occurrences(value, '"'),
  );
  return objectName(reference ? reference.path : value);
}

function enhancedActionName(value: string): string {
  const last = value.slice(value.lastIndexOf("/") + 1);
  const point = last.indexOf(".");
  return (point < 0 ? last : last.slice(0, point)).replace(/['"()\s]/g, "");
}
