GOTO done
END WHILE
done: END
RET
return
END SUB
