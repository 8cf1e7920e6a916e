/*@@SMain:0*/
int x;
/*@@Vinc.h:0*/
/*@@E*/
